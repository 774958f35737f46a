#include "platform/term/recording_terminal.h"
