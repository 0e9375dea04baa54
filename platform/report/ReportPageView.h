#pragma once

#include <QGraphicsView>
#include <QPageLayout>

namespace cafe::report {

class ReportLayout;

// The pages of a laid-out report one under the other, from when its layout is whole. A page is painted from the layout when it comes into view, so a
// report of a thousand pages opens as fast as one of a single page.
class ReportPageView final : public QGraphicsView {
    Q_OBJECT
public:
    // `page` and `resolution` are those of the device the layout was made for.
    ReportPageView(ReportLayout& layout, const QPageLayout& page, int resolution, QWidget* parent = nullptr);

    // Puts the layout's pages on the scene, once it is whole; the view shows none before.
    void placePages();
    int pageCount() const;
    // From 1: the page turned to, or the one in the middle of the view after scrolling.
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);

    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitToPage();

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Fit { Width, Page, None };
    void fit();
    void scale(double factor);
    void followScroll();

    ReportLayout& m_layout;
    QRectF m_printable;
    QSizeF m_paper;
    double m_step;   // a page's height with the gap below it
    int m_pages = 0;
    Fit m_fit = Fit::Page;
    int m_current = 1;
    bool m_turning = false;
};

} // namespace cafe::report
