#pragma once

#include <QWidget>

class QLabel;

namespace zelmo {

class IconView;

// Whether the backend holds the mail password, and where it is set instead of here: the password
// is a backend secret that this application never sends, receives or stores.
class SmtpPasswordNote : public QWidget {
    Q_OBJECT
public:
    explicit SmtpPasswordNote(QWidget* parent = nullptr);

    void setPasswordSet(bool set);
    QString stateText() const;

private:
    IconView* m_lock;
    QLabel* m_state;
};

}  // namespace zelmo
