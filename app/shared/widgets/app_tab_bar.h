#pragma once

#include <QTabBar>

namespace zelmo {

// Tabs in the kit's look: bold labels, the chosen one in the brand colour and underlined as wide as
// the tab, over a divider in the line colour that runs the full width.
class AppTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit AppTabBar(const QStringList& labels = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmo
