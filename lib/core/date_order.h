// The order of a date's fields: month first (the files' MM-DD-YY, and the default), day
// first, year first. A CSV file's dates and the home's screens each have one.
#pragma once

enum class DateOrder { mdy, dmy, ymd };
