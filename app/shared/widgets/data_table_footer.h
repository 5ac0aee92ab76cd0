#pragma once

#include <QWidget>

#include <optional>

class QPushButton;

namespace zelmo {

class BusyButton;
class Clock;
class PlainLabel;

// The line under a DataTable: either page controls ("51–100 of 1,234", Previous, Next) or a "Load
// more" button for lists read a page at a time. Hidden until one of them is asked for.
class DataTableFooter : public QWidget {
    Q_OBJECT
public:
    explicit DataTableFooter(QWidget* parent = nullptr, Clock* clock = nullptr);

    // Page `page` (from 0) of `pageSize` rows; `total` rows in all when known.
    void showPages(int page, int pageSize, int shownRows, std::optional<int> total);
    // "Load more" while `hasMore`; "Showing N of M" beside it when the total is known.
    void showLoadMore(int shownRows, bool hasMore, std::optional<int> total);
    // The next page or batch is on its way: the buttons wait.
    void setBusy(bool busy);

    QString summary() const;
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    BusyButton* loadMoreButton() const { return m_loadMore; }

signals:
    void pageRequested(int page);
    void loadMoreRequested();

private:
    void refreshButtons();

    PlainLabel* m_summary;
    QPushButton* m_previous;
    QPushButton* m_next;
    BusyButton* m_loadMore;
    int m_page = 0;
    bool m_hasNext = false;
    bool m_hasMore = false;
    bool m_busy = false;
    bool m_paging = false;
};

}  // namespace zelmo
