#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelmo::test {

// Saves what the widget draws as <folder>/<name>.png, for a person to look at.
inline void saveUiShot(QWidget* widget, const QString& folder, const QString& name) {
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QDir().mkpath(folder);
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

}  // namespace zelmo::test
