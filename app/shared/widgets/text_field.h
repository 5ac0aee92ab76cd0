#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace zelmo {

// A form field: an optional caption above a line edit, and the message of its check below it. The
// check runs only when asked (validate()), the way forms here check on submit.
class TextField : public QWidget {
    Q_OBJECT
public:
    // The message for a text that fails, or none when it passes.
    using Check = std::function<std::optional<QString>(const QString&)>;

    struct Options {
        std::optional<QString> label;  // caption above the input
        QString hint;                  // placeholder inside it
        QIcon leadingIcon;
        bool hidden = false;           // password echo
        Check check;

        // A search box: the hint and a magnifier in `iconColor` (muted when not given).
        static Options search(QString hint);
        static Options search(QString hint, const QColor& iconColor);
    };

    explicit TextField(Options options, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    // A small icon button at the right end of the input, driven by `action`.
    void addTrailingAction(QAction* action);
    QString text() const;
    void setText(const QString& text);
    // Refuses text past `characters` (typed or pasted) and says so under the input once the text is
    // that long.
    void setMaxLength(int characters);
    int maxLength() const;

    // A small line under the input, such as what the text will be stored as; hidden while the check's
    // message stands, and gone for an empty text.
    void setHelper(const QString& text, const QColor& color);
    QString helper() const;
    // A status mark at the right end of the input (a null icon removes it); it cannot be pressed.
    void setStatusIcon(const QIcon& icon);
    // Runs the check and shows its message (or clears it); true when the text passes.
    bool validate();
    std::optional<QString> error() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showError(const std::optional<QString>& message);
    void placeDecorations();
    void showLimitNote();

    QLineEdit* m_input;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    QLabel* m_error;
    QLabel* m_helper;
    QLabel* m_limitNote = nullptr;
    QLabel* m_status = nullptr;
    Check m_check;
};

}  // namespace zelmo
