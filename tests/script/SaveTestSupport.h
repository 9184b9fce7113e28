// Scratch folders, a recording platform and direct SQLite reads for the save tests: what the
// tests check is read from the file with SQLite itself, not through the code under test.
#pragma once

#include "../act/FakePlatform.h"
#include "platform/TraceSink.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmor::test {

using Bytes = std::vector<uint8_t>;

// A scratch folder removed after the test.
class SaveFolder {
public:
    std::string Path() const { return m_folder.Path().string(); }
    std::string File() const { return (m_folder / "save.dat").string(); }

private:
    ScratchFolder m_folder{"velmor-save"};
};

// Reads the file with its own connection.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
            << path;
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Each row of `sql`, its columns as text ("NULL" for a null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    // The blob of the first row of `sql`; none for no row or a NULL.
    std::optional<Bytes> Blob(const std::string& sql) {
        std::optional<Bytes> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            out = Bytes(p, p + sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
        return out;
    }
    void Exec(const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    sqlite3* Handle() { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A platform that keeps the trace lines and the texts of the message boxes.
class RecordingPlatform : public FakePlatform, public TraceSink {
public:
    RecordingPlatform() {
        AddTraceSink(*this);
        SetPlatform(this);
    }
    ~RecordingPlatform() override {
        SetPlatform(nullptr);
        RemoveTraceSink(*this);
    }
    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override {
        boxTexts.emplace_back(text);
        return FakePlatform::MessageBox(text, caption, flags);
    }
    void TraceLine(std::string_view line) override {
        // "F<frame> " comes first; the tests look at the event.
        lines.emplace_back(line.substr(line.find(' ') + 1));
    }

    std::vector<std::u16string> boxTexts;
    std::vector<std::string> lines;
};

} // namespace velmor::test
