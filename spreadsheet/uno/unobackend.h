// The SheetBackend over LibreOffice Calc, driven over UNO through a pipe to a
// private office process.
#pragma once

#include <memory>

#include "spreadsheet/sheetbackend.h"

// Starts an office and connects to it; null after printing why it could not.
std::unique_ptr<SheetBackend> makeUnoBackend(bool visible);
