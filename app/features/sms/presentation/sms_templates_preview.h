#pragma once

#include <QWidget>

namespace zelmo {

// How a template body reads once sent: every known SMS placeholder filled with its sample value,
// in a pale blue bubble whose lower right corner is nearly square, like an outgoing text. Hidden
// while the body is blank; placeholders of other keys stay as typed.
class SmsTemplatesPreview : public QWidget {
    Q_OBJECT
public:

    explicit SmsTemplatesPreview(QWidget* parent = nullptr);

    void setBody(const QString& body);
    // The filled-in text shown in the bubble.
    QString shownText() const;

private:
    class Bubble;
    Bubble* m_bubble;
};

}  // namespace zelmo
