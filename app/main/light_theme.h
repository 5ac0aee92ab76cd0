#pragma once

class QWidget;

namespace zelmo {

// Draws a page shown before the application (and so before the user's theme) in the light theme.
void useLightTheme(QWidget& page);

}  // namespace zelmo
