#!/usr/bin/env python3
"""Reads files written by `mervane-cli export` back with Python's csv module,
as a spreadsheet would, and compares every value with the texts and numbers
of the data folder.

Usage: ExportReadBackTest.py PATH-TO-mervane-cli
Exit status 0 when every check holds; the failures are printed otherwise.
"""

import csv
import os
import subprocess
import sys
import tempfile

# The tables in the program's own table-file form: texts in double quotes
# with the escape pairs \" (double quote), \n (CR) and \l (LF).
PRODUCTS = (
    "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
    '1;"TRIKE";"Tricycle";2;"pcs";"first\\lsecond"\r\n'
    '2;"BIKE";"City bike \\"Comfort\\"; 28\\", black";1.5;"pcs";"line one\\n\\lline two"\r\n'
)
BOMS = (
    "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits;"
    "Comment\r\n"
    '"TRIKE";1;"WHEEL";"Wheel, 16\\"";3;"pcs";""\r\n'
    '"BIKE";2;"FRAME";"Frame; steel";1;"pcs";"say \\"\\"hi\\"\\""\r\n'
    '"BIKE";3;"WHEEL";"Wheel, 28\\"";1234.5;"pcs";""\r\n'
)

# What a spreadsheet must show. Products keep their file order (ordered by
# ProductsId); the bill of materials is ordered by Product, then BomsId, and
# every line is exported, not only the current product's.
EXPECTED_PRODUCTS = [
    ["ProductsId", "Product", "ProductDescription", "ProductBaseQuantity", "ProductUnits",
     "Comment"],
    ["1", "TRIKE", "Tricycle", "2", "pcs", "first\nsecond"],
    ["2", "BIKE", 'City bike "Comfort"; 28", black', "1,5", "pcs", "line one\r\nline two"],
]
EXPECTED_BOMS = [
    ["Product", "BomsId", "Component", "ComponentDescription", "ComponentBaseQuantity",
     "ComponentUnits", "Comment"],
    ["BIKE", "2", "FRAME", "Frame; steel", "1", "pcs", 'say ""hi""'],
    ["BIKE", "3", "WHEEL", 'Wheel, 28"', "1234.5", "pcs", ""],
    ["TRIKE", "1", "WHEEL", 'Wheel, 16"', "3", "pcs", ""],
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(cli, folder, *arguments):
    return subprocess.run([cli, "--data", folder, *arguments], capture_output=True,
                          text=True, check=False)


def read_back(path, delimiter):
    with open(path, newline="", encoding="utf-8") as handle:
        return list(csv.reader(handle, delimiter=delimiter))


def compare(name, rows, expected):
    check(len(rows) == len(expected), f"{name}: {len(rows)} rows, expected {len(expected)}")
    for number, (row, want) in enumerate(zip(rows, expected)):
        check(row == want, f"{name} row {number}: {row!r}, expected {want!r}")


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        for table, text in (("Products", PRODUCTS), ("Boms", BOMS)):
            with open(os.path.join(folder, table + ".csv"), "w", newline="",
                      encoding="utf-8") as handle:
                handle.write(text)

        products = os.path.join(folder, "Products_Exported.csv")
        result = run(cli, folder, "export", "Products", products)
        check(result.returncode == 0, f"export Products: exit {result.returncode}\n{result.stderr}")
        check("Dataset is successfully exported to the file: " + products in result.stderr,
              "export Products: no success message")
        compare("Products", read_back(products, ";"), EXPECTED_PRODUCTS)
        with open(products, "rb") as handle:
            check(handle.read().startswith(b"ProductsId;Product;"),
                  "Products: the header is not the first line")

        boms = os.path.join(folder, "Boms_Exported.csv")
        result = run(cli, folder, "export", "Boms", boms, "--delimiter", ",", "--decimal", ".")
        check(result.returncode == 0, f"export Boms: exit {result.returncode}\n{result.stderr}")
        compare("Boms", read_back(boms, ","), EXPECTED_BOMS)

        before = open(boms, "rb").read()
        missing = os.path.join(folder, "missing", "Boms.csv")
        result = run(cli, folder, "export", "Boms", missing)
        check(result.returncode == 1, f"export to a missing folder: exit {result.returncode}")
        check(" I could not export the dataset. " in result.stderr,
              "export to a missing folder: no failure message")
        check("successfully" not in result.stderr, "export to a missing folder: success shown")
        check(open(boms, "rb").read() == before, "a failed export changed another file")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
