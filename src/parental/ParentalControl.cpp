#include "parental/ParentalControl.h"
