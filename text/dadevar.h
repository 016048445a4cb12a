// Unit dadevar: the text-support layer under the JSON library (string
// builder, encodings and text files, scanning, numbers, hashing, dates).
#pragma once

#include "text/dates.h"
#include "text/encodings.h"
#include "text/hashing.h"
#include "text/scanning.h"
#include "text/string_builder.h"
