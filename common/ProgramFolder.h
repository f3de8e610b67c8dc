#pragma once
#include <QString>

// The folder of the running executable, with a trailing "/". Every file the programs keep
// beside themselves (dorva.ini, fr3/, PDFs, layouts) is addressed through it.
QString programFolder();
