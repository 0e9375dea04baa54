/*
 * Chooses a counter by the document's first bytes: "%PDF-" goes to poppler, "%!" to a scan for
 * page comments, and other content, empty included, yields 0.
 */
#include "platform/print/PageCount.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <QRegularExpression>

#include <memory>

namespace cafe {
namespace {

void quietPoppler(const std::string&, void*) {}

int pdfPages(const QByteArray& document)
{
    // The static's initialiser runs once, before the first load; poppler's error function holds
    // for the whole process, so one call is enough.
    static const bool silenced = [] {
        poppler::set_debug_error_function(quietPoppler, nullptr);
        return true;
    }();
    (void)silenced;
    poppler::byte_array data(document.begin(), document.end());
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_data(&data));
    if (!pdf || pdf->is_locked())
        return 0;
    return pdf->pages();
}

// DSC: "%%Pages: n" in the header, or "(atend)" there and the number in the trailer; the last number counts.
int postScriptPages(const QByteArray& document)
{
    static const QRegularExpression pages(QStringLiteral("^%%Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    // "(atend)" has no digits and does not match: "%%Pages: (atend)" followed later by "%%Pages:
    // 4" gives 4.
    int count = 0;
    auto it = pages.globalMatch(QString::fromLatin1(document));
    while (it.hasNext())
        count = it.next().captured(1).toInt();
    return count;
}

} // namespace

int countDocumentPages(const QByteArray& document)
{
    if (document.startsWith("%PDF-"))
        return pdfPages(document);
    if (document.startsWith("%!"))
        return postScriptPages(document);
    return 0;
}

} // namespace cafe
