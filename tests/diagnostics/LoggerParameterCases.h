// The scoped logger's parameter texts, applied one after the other in one thread by the child
// case and checked by the test that starts it: the log id and indent that each ENTER line shows.
#pragma once

struct LoggerParameterCase {
    const char* parameters;
    const char* id;      // of the ENTER line
    const char* indent;  // of the ENTER line
};

// Each text starts from what the one before left.
inline constexpr LoggerParameterCase kLoggerParameterCases[] = {
    {R"({"logId": "W1", "logIndent": "    "})", "W1", "    "},
    {"not JSON", "W1", "    "},
    {R"({"logId": "W2"})", "W2", "    "},                  // no indent: the id stays
    {R"({"logIndent": "  ", "logId": 5})", "W2", "    "},  // the id is read first
    {R"({"logId": "W3", "logIndent": 7})", "W3", "    "},
    {R"(["logId", "W9"])", "W3", "    "},                            // not an object
    {R"({"logId": "W4", "logIndent": ""} trailing)", "W3", "    "},  // strict
    {R"({"logId": "", "logIndent": ""})", "", ""},
};

// Threads and lines of the eight-thread case.
constexpr int kLoggerThreads = 8;
constexpr int kLoggerRounds = 200;
