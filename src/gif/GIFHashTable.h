#pragma once
// The LZW string table: an open-addressed hash of 8009 32-bit slots, each
// holding key × 4096 + code, so a probe is one comparison. A key is
// prefix code × 256 + pixel index (at most 20 bits); a slot whose upper 20
// bits are all ones is free.
#include <cstdint>
#include <cstring>
#include <memory>

namespace lv::gif {

class THashTable {
public:
    static constexpr std::uint32_t kSlots = 8009;
    static constexpr std::uint32_t kFreeKey = 0xFFFFF;
    static constexpr int kNotFound = -1;

    THashTable() : slots_(std::make_unique<std::uint32_t[]>(kSlots)) { ClearSlots(); }

    static std::uint32_t PrimarySlot(std::uint32_t key) { return (key ^ (key >> 4)) % kSlots; }
    // Doubles the slot modulo 8009 (slot 0 goes to 8008).
    static std::uint32_t NextSlot(std::uint32_t slot)
    {
        return slot == 0 ? kSlots - 1 : (2 * slot >= kSlots ? 2 * slot - kSlots : 2 * slot);
    }

    // Frees every slot: all bytes 0xFF.
    void ClearSlots() { std::memset(slots_.get(), 0xFF, kSlots * sizeof(std::uint32_t)); }

    // The slot holding `key`, or the free slot where it belongs. Doubling
    // modulo 8009 only reaches 4004 slots from any start (4005 from slot 0),
    // fewer than a table of small codes can fill: once a probe has covered
    // its whole cycle it goes on slot by slot, so it always ends. Until then
    // the walk is the plain doubling one.
    std::uint32_t Probe(std::uint32_t key) const
    {
        std::uint32_t slot = PrimarySlot(key);
        for (std::uint32_t step = 0;; ++step) {
            const std::uint32_t stored = slots_[slot] >> 12;
            if (stored == key || stored == kFreeKey)
                return slot;
            slot = step < kCycleLimit ? NextSlot(slot) : (slot + 1 == kSlots ? 0 : slot + 1);
        }
    }
    // The code stored for `key`, or kNotFound.
    int LookupCode(std::uint32_t key) const
    {
        const std::uint32_t v = slots_[Probe(key)];
        return (v >> 12) == key ? static_cast<int>(v & 0xFFF) : kNotFound;
    }
    void InsertCode(std::uint32_t key, int code) { StoreAt(Probe(key), key, code); }
    // Stores into the slot Probe returned for the same key, saving a second walk.
    void StoreAt(std::uint32_t slot, std::uint32_t key, int code)
    {
        slots_[slot] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
    }
    std::uint32_t SlotValue(std::uint32_t slot) const { return slots_[slot]; }

private:
    static constexpr std::uint32_t kCycleLimit = 4005;
    std::unique_ptr<std::uint32_t[]> slots_;
};

} // namespace lv::gif
