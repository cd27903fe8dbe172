#pragma once
// Fonts and PDF output need a QGuiApplication. The desktop program has one;
// the command-line front end makes one only when it prints a report.

// Makes sure a QGuiApplication exists. Without any application object it
// creates one that lives until the process ends, on the "offscreen"
// platform unless QT_QPA_PLATFORM names another, so reports print without a
// display. Raises EMervaneError when an application object of another kind
// (a QCoreApplication) already exists.
void EnsureGuiApplication();
