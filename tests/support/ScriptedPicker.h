#pragma once
#include "core/PickList.h"

#include <QList>
#include <QString>
#include <QStringList>

// A pick-list for tests of windows and logic that take a Picker&: every request is recorded and
// answered from a queue (empty when the queue is empty, as "zpět" would).
//
//   ScriptedPicker picker;
//   picker.answers << "17";                  // the next pick takes the row with id 17
//   ... run the flow ...
//   QCOMPARE(picker.requests.last().mode, 0);
class ScriptedPicker : public Picker {
public:
    QStringList answers;
    QList<PickRequest> requests;

    QString pick(const PickRequest& request) override {
        requests << request;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};
