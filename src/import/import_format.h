#pragma once
// The formats an imported file may have.

namespace dv::import {

enum class SourceFormat { Unknown, Own, Dosage, Vcf, GenoDive, Spagedi };

}  // namespace dv::import
