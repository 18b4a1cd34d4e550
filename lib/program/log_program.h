// The log programs' start and end now live with the log browser.
#pragma once

#include "program/log_browser.h"
