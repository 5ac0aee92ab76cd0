#pragma once

#include <QWidget>

class QPushButton;

namespace zelmo {

// The first step: what the import accepts and the button that picks the file.
class LeadImportUploadStep : public QWidget {
    Q_OBJECT
public:
    explicit LeadImportUploadStep(QWidget* parent = nullptr);

    QPushButton* chooseButton() const { return m_choose; }

signals:
    void chooseRequested();

private:
    QPushButton* m_choose;
};

}  // namespace zelmo
