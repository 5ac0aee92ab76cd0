#pragma once

#include <QWidget>

class QProgressBar;

namespace zelmo {

class PlainLabel;

// The line that shows long work under way: a file being read (a bar without an end) or rows being
// imported (a bar that fills chunk by chunk). Hidden otherwise.
class LeadImportProgress : public QWidget {
    Q_OBJECT
public:
    explicit LeadImportProgress(QWidget* parent = nullptr);

    void showReading(const QString& fileName);
    void showImporting(int done, int total);

    QString text() const;
    QProgressBar* bar() const { return m_bar; }

private:
    PlainLabel* m_text;
    QProgressBar* m_bar;
};

}  // namespace zelmo
