// The program's style: the menu bar's extension icon is made when it is first drawn, and it is
// the style's own icon then.
#include "core/ui/DeferredIconStyle.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

class TstDeferredIconStyle : public QObject {
    Q_OBJECT

    static QByteArray maps() {
        QFile f(QStringLiteral("/proc/self/maps"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void extensionIconIsMadeWhenDrawn() {
        const QPalette before = QApplication::palette();
        auto* style = new DeferredIconStyle;
        QApplication::setStyle(style);
        QCOMPARE(QApplication::palette(), before);

        QMainWindow window;
        for (int i = 0; i < 12; ++i)
            window.menuBar()->addMenu(QStringLiteral("Nabídka %1").arg(i));
        // Nothing of the image plugins yet: the bar's constructor asked for the icon only.
        QVERIFY(!maps().contains("/imageformats/"));

        window.resize(200, 120); // too narrow: the extension button shows
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* extension = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QVERIFY(extension->isVisible());
        const QImage shown = extension->icon().pixmap(16).toImage();
        QVERIFY(!shown.isNull());
        const QImage own = style->baseStyle()
                               ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                               .pixmap(16)
                               .toImage();
        QCOMPARE(shown, own);
    }
};

QTEST_MAIN(TstDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
