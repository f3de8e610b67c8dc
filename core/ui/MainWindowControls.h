#pragma once

class QPushButton;
class QTableView;

// The main window's document buttons under the order list, with the list whose current order
// they follow. TForm1 gives them (documentButtons()); app/main.cpp hands them to the documents'
// wiring, so that nobody looks the window's controls up by name.
struct DocumentButtons {
    QPushButton& obj;      // "OBJ"
    QPushButton& dl;       // "CMR, DL"
    QPushButton& fav;      // "FaV"
    QPushButton& email;    // "email FaV+DL"
    QTableView& orderList; // the order list
};
