// Unit vozaz: the JSON document library.
#pragma once
