#pragma once

#include "shared/widgets/plain_label.h"

#include <QString>

namespace zelmo {

// The line under a text message being written: its characters and the segments it bills as
// ("161 chars  -  2 segments", with a Unicode mark), counted as the server counts them; past the most
// segments a text may take, the server's own refusal in red, and the text cannot be sent.
class SmsLengthLine : public PlainLabel {
    Q_OBJECT
public:
    explicit SmsLengthLine(QWidget* parent = nullptr);

    // Counts `body` again; hidden while it is empty.
    void setBody(const QString& body);
    bool tooLong() const { return m_tooLong; }

private:
    bool m_tooLong = false;
};

}  // namespace zelmo
