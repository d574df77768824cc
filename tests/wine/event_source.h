// The program's event-log source as an installer registers it: Event Viewer
// finds each entry's text in the program's message table, with no "The
// description for Event ID ... cannot be found" before it.
#ifndef KOVRA_TESTS_WINE_EVENT_SOURCE_H_
#define KOVRA_TESTS_WINE_EVENT_SOURCE_H_

#include <gtest/gtest.h>

#include <string>

#include "wine_session.h"

// The ids that the program writes (the dialog that could not open, an error
// report, a text that nobody could see) each show their one string as it
// stands.
inline void ExpectTheEventLogShowsTheProgramsTexts() {
  for (const char* id : {"1", "2", "3"}) {
    const std::string text = std::string("Kovra_config: event ") + id + " 100% \"as it stands\"";
    const Finished shown = RunWine({WINE_EVENT_TEXT, "KOVRA Config", id, text});
    EXPECT_EQ(shown.exit_code, 0) << "event " << id << ": " << shown.output;
    EXPECT_EQ(shown.output.substr(0, shown.output.find_first_of("\r\n")), "[" + text + "]")
        << "event " << id;
  }
}

#endif  // KOVRA_TESTS_WINE_EVENT_SOURCE_H_
