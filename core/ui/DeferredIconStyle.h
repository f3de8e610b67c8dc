#pragma once
#include <QProxyStyle>

// The application's style with one difference: the icons of the tool and menu bars' extension
// buttons ("»", shown only when the bar is too narrow) are made when first drawn. A menu bar
// makes its extension button at once, and that icon alone would load the icon theme and the
// image plugins before the main window's first paint.
class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
