#pragma once
#include "catalogue/records.h"
