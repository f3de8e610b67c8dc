#pragma once
#include <QString>

class Report;

// What a job does with a loaded report: "show" it and export it to PDF. A job is written once
// against this interface; the preview and the design mode are two ways of carrying it out.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    // Shows the report; true when something was shown.
    virtual bool show(Report& report) = 0;
    // Exports the report to a PDF file; true when the file was written.
    virtual bool exportPdf(Report& report, const QString& path) = 0;
};
