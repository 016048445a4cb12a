#pragma once

namespace dadevar {}  // namespace dadevar
