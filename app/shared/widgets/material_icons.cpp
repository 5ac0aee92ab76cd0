#include "shared/widgets/material_icons.h"

#include "shared/widgets/font_glyph_icon_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

namespace zelmo {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "zelmo.icons")

const char kFontFile[] = "MaterialIcons-Regular.ttf";
const char kFamily[] = "Material Icons";

QString loadFamily() {
    const QStringList candidates{
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/") + QLatin1String(kFontFile),
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/") + QLatin1String(kFontFile),
    };
    for (const QString& path : candidates) {
        if (!QFile::exists(path)) {
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            return families.first();
        }
    }
    if (QFontDatabase::families().contains(QLatin1String(kFamily))) {
        return QLatin1String(kFamily);
    }
    qCWarning(lcIcons) << "The Material Icons font was not found; icons are blank";
    return {};
}

QIcon glyphIcon(QString glyph, const QColor& color) {
    return QIcon(new FontGlyphIconEngine(MaterialIcons::family(), std::move(glyph), color));
}

}  // namespace

QString MaterialIcons::family() {
    static const QString family = loadFamily();
    return family;
}

QIcon MaterialIcons::icon(QStringView name, const QColor& color) { return glyphIcon(name.toString(), color); }

QIcon MaterialIcons::icon(char32_t codePoint, const QColor& color) {
    return glyphIcon(QString::fromUcs4(&codePoint, 1), color);
}

}  // namespace zelmo
