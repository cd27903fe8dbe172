#pragma once
// Helpers of the report tests: temporary data folders, the sample plant
// after a full calculation, mervane-cli run in process, and PDF files read
// back with pdftotext and pictured with pdftoppm (poppler-utils).

#include <string>
#include <vector>

#include "PdfText.h"
#include "TestFolder.h"

struct TCliRun {
    int Status = 0;
    std::string Out;
    std::string Err;
};

// Runs mervane-cli in this process.
TCliRun RunMervaneCli(const std::vector<std::string>& arguments);

// Copies the CSV tables of one folder into another.
void CopyTables(const std::string& from, const std::string& to);

// A copy of examples/bicycle-workshop on which "append-orders", "mrp" and
// "usage" have run, made once per test program; copy it before changing it.
const std::string& CalculatedSamplePlant();
std::string SamplePlantSource();

// Writes the first page of the PDF as "<name>.png" into the folder
// "screenshots" beside the test program.
void ScreenshotFirstPage(const std::string& pdf, const std::string& name);

// The number of times part occurs in text.
int Occurrences(const std::string& text, const std::string& part);
