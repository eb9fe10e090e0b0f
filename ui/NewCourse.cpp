#include "NewCourse.h"
