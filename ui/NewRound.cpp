#include "NewRound.h"
