#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>

namespace zelmo {

// A row's colour as a button: a palette mark and the colour's label on the colour itself (the light
// palette colour in both themes; no fill for "None" or an unknown key). A click opens the sheet's
// row-colour menu and hands the chosen key on.
class ZelmoRowColorPicker : public QPushButton {
    Q_OBJECT
public:
    using Choose = std::function<void(const QString& key)>;

    ZelmoRowColorPicker(const QString& rowColor, Choose choose, QWidget* parent = nullptr);

    // The row-colour menu, open after a click until an entry is chosen or it closes.
    QMenu* openMenu() const { return m_menu.data(); }

private:
    void openColorMenu();

    Choose m_choose;
    QPointer<QMenu> m_menu;
};

}  // namespace zelmo
