#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace zelmo::state {
class ProviderContainer;
}

namespace zelmo::bench {

// Signs the container's session in as a demo account of the local backend and waits (up to 10 s)
// until it is active; returns whether it became so.
bool signInAs(state::ProviderContainer& container, const QString& email);

// Puts `content` alone into `window`, shows it at `size` and lets it lay out.
void showAlone(QWidget& window, QWidget* content, QSize size = QSize(1280, 800));

}  // namespace zelmo::bench
