#pragma once

// The one place that includes the SQLite C API. Builds with SQLCipher get its
// header (SQLITE_HAS_CODEC declares sqlite3_key_v2 and friends); plain builds
// get the system's SQLite. Never include <sqlite3.h> anywhere else: a program
// that links both libraries silently ignores every key.
#if TEMPOVIA_HAS_SQLCIPHER
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>
#else
#include <sqlite3.h>
#endif
