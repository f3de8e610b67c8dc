#pragma once
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

#include <functional>

// The controls of a window that a user can reach but that have no accessible name, each as
// "<role> <class> <objectName>", in tree order. Walks the window's accessible tree as a screen
// reader sees it once the window is shown: controls hidden in it are left out, menu items are
// checked even while their menu is closed, and the cells of grids and lists are not walked (they
// are named by their contents). The window need not be shown.
//
//   QVERIFY_CONTROLS_NAMED(&window);      // fails naming every control without a name
inline QStringList unnamedControls(QWidget* window) {
    static const QList<QAccessible::Role> controls = {QAccessible::PushButton,
                                                      QAccessible::CheckBox,
                                                      QAccessible::RadioButton,
                                                      QAccessible::ComboBox,
                                                      QAccessible::SpinBox,
                                                      QAccessible::EditableText,
                                                      QAccessible::Slider,
                                                      QAccessible::Dial,
                                                      QAccessible::ButtonMenu,
                                                      QAccessible::ButtonDropDown,
                                                      QAccessible::ButtonDropGrid,
                                                      QAccessible::Table,
                                                      QAccessible::List,
                                                      QAccessible::Tree,
                                                      QAccessible::PageTab,
                                                      QAccessible::MenuItem,
                                                      QAccessible::Link};
    static const QList<QAccessible::Role> withCells = {QAccessible::Table, QAccessible::List,
                                                       QAccessible::Tree};
    QStringList out;
    const std::function<void(QAccessibleInterface*, bool)> walk = [&](QAccessibleInterface* node,
                                                                      bool inMenu) {
        if (!node || !node->isValid())
            return;
        const QAccessible::Role role = node->role();
        const bool menu = inMenu || role == QAccessible::PopupMenu || role == QAccessible::MenuBar;
        const auto* widget = qobject_cast<const QWidget*>(node->object());
        if (widget && !menu && widget != window && !widget->isVisibleTo(window))
            return;
        if (controls.contains(role) && node->text(QAccessible::Name).trimmed().isEmpty()) {
            const QObject* o = node->object();
            out << QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)) + u' ' +
                       QString::fromLatin1(o ? o->metaObject()->className() : "?") + u' ' +
                       (o ? o->objectName() : QString());
        }
        if (withCells.contains(role))
            return;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), menu);
    };
    walk(QAccessible::queryAccessibleInterface(window), false);
    return out;
}

// Fails the test with the list of the window's reachable controls that have no accessible name.
#define QVERIFY_CONTROLS_NAMED(window)                                                                       \
    do {                                                                                                     \
        const QStringList unnamed_ = unnamedControls(window);                                                \
        QVERIFY2(unnamed_.isEmpty(),                                                                         \
                 qPrintable(QStringLiteral("no accessible name: ") + unnamed_.join(u"; ")));                 \
    } while (false)
