#pragma once

class QLabel;
class QWidget;

// Accessible names are what screen readers read and what the end-to-end flows find controls by.
// A button or check box is named by its caption; an edit field, spin box or grid by the label
// beside it (below); a control beside which the window shows no text gets a short Czech name
// with setAccessibleName().
//
// The label's text (without its "&") becomes the field's name, and the label's "&" letter, if it
// has one, moves the focus to the field. The name is set outright: Qt reads a buddy's text only
// for a label beside the field in the same parent, and never for grids.
void nameByLabel(QLabel* label, QWidget* field);
