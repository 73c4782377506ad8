// Holds the write lock of a store until it is killed, as another process in the middle of a long
// write would. Writes one byte to stdout once it holds the lock.
#include <sqlite3.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
    if (write(STDOUT_FILENO, "s", 1) != 1) return 1;
    for (;;) pause();
}
