#pragma once
#include <QString>
#include <QStringList>

// What became of a started program.
struct ProcessStatus {
    bool started = false;  // the process was created
    bool finished = false; // waited for and ended (only with wait)
    int exitCode = -1;     // valid when finished; callers do not rely on it
    QString error;         // why the program could not be started
};

// Every child process of the programs (the print program, the lookup tool, the text editor,
// documents opened with their associated program) goes through this interface, so that tests
// and windows can use a recording fake.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts program with the arguments. hidden: no console output shown. wait: returns only
    // when the process has ended, without a time-out; meanwhile the event loop keeps running
    // (windows repaint, timers fire, the single-instance request is answered) but the user's
    // input to the windows open at the start is dropped. A program that cannot be started
    // returns at once with started == false.
    virtual ProcessStatus run(const QString& program, const QStringList& arguments, bool hidden,
                              bool wait) = 0;
    // Opens the file with the program the desktop associates with it; false when that fails.
    virtual bool openDocument(const QString& path) = 0;
};

// The real thing, on QProcess and QDesktopServices. While a program is being started the
// busy cursor is shown. A program named "x.exe" that does not exist is looked for as "x"
// (the Linux builds have no suffix).
class QProcessRunner : public ProcessRunner {
public:
    // How long openDocument waits for the desktop's opener (xdg-open) to say it found no program.
    static constexpr int kOpenerAnswerMs = 3000;
    ProcessStatus run(const QString& program, const QStringList& arguments, bool hidden, bool wait) override;
    bool openDocument(const QString& path) override;
};

// Splits a command line: words are separated by blanks; a double-quoted part may hold blanks
// and is taken without its quotes; inside quotes two double quotes stand for one; quoted and
// unquoted parts next to each other make one word (/DIR="a b" gives /DIR=a b).
QStringList splitCommandLine(const QString& commandLine);
// The argument in double quotes, with its own double quotes doubled, so that
// splitCommandLine gives it back unchanged whatever it contains.
QString quoteArgument(const QString& argument);

// Runs the whole command line (first word the executable, the rest its arguments) and
// returns whether the process was created; the exit code is not examined.
bool runProgram(ProcessRunner& runner, const QString& commandLine, bool hidden, bool wait);
// Opens the file with its associated program.
bool openDocument(ProcessRunner& runner, const QString& path);
