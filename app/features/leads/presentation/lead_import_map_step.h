#pragma once

#include "features/leads/domain/lead_category_choice.h"

#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace zelmo {

class AppDropdown;
class AppPill;
class LeadImportAgentPicker;
class LeadImportMappingPanel;
class LeadImportPreview;
class PlainLabel;
class TextField;

// The second step: the batch's name and category, the agents, the file's outline with a warning
// for rows without a usable phone, and the mapping beside the preview. It shows what the dialog
// tells it and reports what the user changes.
class LeadImportMapStep : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCategoryWidth = 220;

    explicit LeadImportMapStep(QWidget* parent = nullptr);

    // "No category" and then the choices.
    void setCategories(const std::vector<LeadCategoryChoice>& categories, const std::optional<QString>& selected);
    // "<file>  --  N row(s), M column(s)", and the amber pill when `unusable` is above 0.
    void showFile(const QString& fileName, qsizetype rows, qsizetype columns, qsizetype unusable);

    TextField* batchName() const { return m_batchName; }
    AppDropdown* category() const { return m_category; }
    LeadImportAgentPicker* agents() const { return m_agents; }
    LeadImportMappingPanel* mapping() const { return m_mapping; }
    LeadImportPreview* preview() const { return m_preview; }
    QString fileLine() const;
    // The amber pill's text, or none when it is not shown.
    std::optional<QString> warning() const;

signals:
    void categoryChosen(const std::optional<QString>& categoryId);

private:
    TextField* m_batchName;
    AppDropdown* m_category;
    LeadImportAgentPicker* m_agents;
    PlainLabel* m_file;
    QHBoxLayout* m_fileRow;
    AppPill* m_warning = nullptr;
    LeadImportMappingPanel* m_mapping;
    LeadImportPreview* m_preview;
};

}  // namespace zelmo
