#pragma once

#include "platform/report/ReportDocument.h"

#include <stdexcept>

namespace cafe::report {

// A report that could not be shown or written; the text names the cause and holds no secret.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a finished report goes: the print preview in the program, a recording or a PDF file in tests.
class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    // Throws ReportError when the report cannot be shown.
    virtual void show(const ReportDocument& document) = 0;
};

} // namespace cafe::report
