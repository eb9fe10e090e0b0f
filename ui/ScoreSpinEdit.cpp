#include "ScoreSpinEdit.h"
