// Accessible names: fields named by their labels, and the check that finds reachable controls
// without a name.
#include "common/ui/AccessibleNames.h"
#include "support/AccessibleNames.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

// Builds small windows in memory and looks at them as a screen reader would, through Qt's
// accessibility interfaces. The first test covers nameByLabel alone; the second uses it to set up
// a named field for unnamedControls to pass over.
class TstAccessibleNames : public QObject {
    Q_OBJECT

    static QString nameOf(QWidget* w) {
        // Qt owns the returned interface, so it is not deleted here.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    }

private Q_SLOTS:
    void fieldsTakeTheirLabelsText() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* sibling = new QLineEdit(&window);
        // A single "&" marks the shortcut letter and must not reach the name: "&Rok" gives "Rok".
        auto* label = new QLabel(QStringLiteral("&Rok"), &window);
        nameByLabel(label, sibling);
        auto* panel = new QWidget(&window);
        auto* inPanel = new QLineEdit(panel);
        // "&&" stands for a real ampersand and "&m" for a shortcut, so "Kurz && &měna" gives "Kurz
        // & měna". This label also sits outside the panel that holds its field, so the two have
        // different parents.
        auto* outside = new QLabel(QStringLiteral("Kurz && &měna"), &window);
        nameByLabel(outside, inPanel);
        // The casts give the braced list one element type. inPanel is left out because it belongs
        // to panel, not to this layout.
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(sibling),
                           static_cast<QWidget*>(panel), static_cast<QWidget*>(outside)})
            layout->addWidget(w);

        QCOMPARE(nameOf(sibling), QStringLiteral("Rok"));
        // The label must also become the field's buddy, since that is what makes its shortcut
        // letter move the focus.
        QCOMPARE(label->buddy(), sibling);
        QCOMPARE(nameOf(inPanel), QStringLiteral("Kurz & měna"));
        QCOMPARE(outside->buddy(), inPanel);
    }

    // Mixes controls that have a name, from a label, a caption or setAccessibleName, with ones
    // that have none, and expects just the latter back.
    void reachableControlsWithoutANameAreReported() {
        QMainWindow window;
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        auto* named = new QLineEdit(central);
        auto* label = new QLabel(QStringLiteral("Částka"), central);
        nameByLabel(label, named);
        auto* bare = new QLineEdit(central);
        bare->setObjectName(QStringLiteral("Edit2"));
        auto* hidden = new QPushButton(central);
        // Has no caption either, yet is absent from the expected list, because a hidden button
        // cannot be reached. The test never shows the window itself, so it is the explicit hide()
        // that sets this button apart.
        hidden->hide();
        auto* iconOnly = new QPushButton(central);
        iconOnly->setObjectName(QStringLiteral("ButtonIcon"));
        auto* captioned = new QPushButton(QStringLiteral("Zapsat"), central);
        auto* model = new QStandardItemModel(2, 2, &window); // empty cells are no controls
        auto* grid = new QTableView(central);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setModel(model);
        auto* namedGrid = new QTableView(central);
        namedGrid->setModel(model);
        namedGrid->setAccessibleName(QStringLiteral("vykládka"));
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(named),
                           static_cast<QWidget*>(bare), static_cast<QWidget*>(hidden),
                           static_cast<QWidget*>(iconOnly), static_cast<QWidget*>(captioned),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(namedGrid)})
            layout->addWidget(w);
        window.setCentralWidget(central);
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Servis"));
        menu->addAction(QStringLiteral("Nastavení programu"));
        menu->addSeparator();
        menu->addAction(QString())->setObjectName(QStringLiteral("Unnamed")); // in a closed menu

        // Each entry reads role, class, object name, which is why the bare controls were given
        // object names. The comparison depends on order: the central widget's controls in order of
        // creation, then the menu.
        QCOMPARE(unnamedControls(&window), QStringList({QStringLiteral("EditableText QLineEdit Edit2"),
                                                        QStringLiteral("Button QPushButton ButtonIcon"),
                                                        QStringLiteral("Table QTableView DBGrid1"),
                                                        QStringLiteral("MenuItem QAction Unnamed")}));
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TstAccessibleNames)
#include "tst_accessiblenames.moc"
