// The bidirectional algorithm on static work buffers sized for one paragraph of
// kMaxParagraph code points. Rule names are those of UAX #9.
#include "unicode/bidi.h"

#include "unicode/bidi_table.h"

namespace unicode {

// ---- character properties ----

namespace {
// The classes found last, by code point: a paragraph asks for each of its characters' class
// several times (resolving it, its lines' levels, its direction runs), and each answer is a
// search of the ranges. Direct-mapped; an entry is (cp + 1) << 5 | class, 0 while empty.
// (Nothing draws from an interrupt, so nothing else uses it meanwhile.)
constexpr unsigned kClassCacheSize = 32;
constinit uint32_t class_cache[kClassCacheSize] = {};
}  // namespace

BidiClass bidi_class(char32_t cp) {
    using tables::kBidiClassRanges;
    if (cp > 0x10FFFF) return BidiClass::L;
    const uint32_t code = static_cast<uint32_t>(cp);
    uint32_t& cached = class_cache[(code ^ code >> 5) % kClassCacheSize];
    if (cached >> 5 == code + 1) return static_cast<BidiClass>(cached & 0x1F);
    // The last range whose first code point is <= cp: its packed word is <= cp << 5 | 31.
    const uint32_t key = code << 5 | 0x1F;
    int low = 0, high = tables::kBidiClassRangeCount - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (kBidiClassRanges[middle].packed <= key) low = middle;
        else high = middle - 1;
    }
    const uint32_t found = kBidiClassRanges[low].packed & 0x1F;
    cached = (code + 1) << 5 | found;
    return static_cast<BidiClass>(found);
}

namespace {

template <typename Entry>
const Entry* find_entry(const Entry* entries, int count, char32_t cp) {
    int low = 0, high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (entries[middle].cp == cp) return &entries[middle];
        if (entries[middle].cp < cp) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}

}  // namespace

char32_t bidi_mirror(char32_t cp) {
    const tables::MirrorPair* pair = find_entry(tables::kMirrorPairs, tables::kMirrorPairCount, cp);
    return pair ? pair->mirror : cp;
}

Bracket bidi_bracket(char32_t cp) {
    const tables::BracketEntry* entry = find_entry(tables::kBrackets, tables::kBracketCount, cp);
    if (!entry) return {BracketType::none, cp};
    return {entry->type, entry->pair};
}

namespace {

using enum BidiClass;

constexpr int kMaxDepth = 125;           // BD2
constexpr int kBracketStackSize = 63;    // BD16
constexpr uint16_t kNone = 0xFFFF;       // no matching character

static_assert(kMaxParagraph >= 130 && kMaxParagraph < kNone, "indices are uint16_t, kNone is no index");

enum class Override : uint8_t { neutral, left_to_right, right_to_left };

// The work buffers of one piece of a paragraph. Static storage keeps the stack small (the
// ARM images' stacks are 512 and 1024 bytes); their contents live only within one call,
// so bidi_reorder_line borrows `type` for the levels of the line.
struct Work {
    uint8_t original[kMaxParagraph];  // Bidi_Class of each character, as read
    uint8_t type[kMaxParagraph];      // its class as the rules change it
    // Isolate initiators: the matching PDI (BD9); matched PDIs: their initiator. Opening
    // brackets of a pair found by BD16: the closing bracket's place in the sequence.
    uint16_t match[kMaxParagraph];
    uint16_t sequence[kMaxParagraph];  // the current isolating run sequence: indices into the piece
    // X1-X8: the directional status stack.
    uint8_t status_level[kMaxDepth + 2];
    Override status_override[kMaxDepth + 2];
    bool status_isolate[kMaxDepth + 2];
    // BD16: the bracket stack (the pair each open bracket waits for, and its place). Every
    // paired bracket lies in the BMP (the generator checks it).
    uint16_t bracket_pair[kBracketStackSize];
    uint16_t bracket_position[kBracketStackSize];
};
Work work;

BidiClass original(int i) { return static_cast<BidiClass>(work.original[i]); }
BidiClass type_at(int i) { return static_cast<BidiClass>(work.type[i]); }
void set_type(int i, BidiClass c) { work.type[i] = static_cast<uint8_t>(c); }

bool is_isolate_initiator(BidiClass c) { return c == LRI || c == RLI || c == FSI; }
bool is_removed(int i) { return bidi_removed_by_x9(original(i)); }

// P2-P3 over classes given by `class_of`, from `begin` to `end` or the first B: 1 for R or AL
// first, 0 for L, `none` for no strong character. Isolates are skipped to their matching
// PDI (or the end), which a depth count finds.
template <typename ClassOf>
int first_strong(ClassOf class_of, int begin, int end, int none) {
    int depth = 0;
    for (int i = begin; i < end; ++i) {
        const BidiClass c = class_of(i);
        if (c == B) break;
        if (is_isolate_initiator(c)) ++depth;
        else if (c == PDI) {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            if (c == L) return 0;
            if (c == R || c == AL) return 1;
        }
    }
    return none;
}

// BD9: matching PDIs. The open initiators form a stack threaded through `match` (each holds
// the one opened before it until its own PDI arrives).
void match_isolates(int count) {
    uint16_t open = kNone;
    for (int i = 0; i < count; ++i) {
        const BidiClass c = original(i);
        work.match[i] = kNone;
        if (is_isolate_initiator(c)) {
            work.match[i] = open;
            open = static_cast<uint16_t>(i);
        } else if (c == PDI && open != kNone) {
            const uint16_t initiator = open;
            open = work.match[initiator];
            work.match[initiator] = static_cast<uint16_t>(i);
            work.match[i] = initiator;
        }
    }
    while (open != kNone) {
        const uint16_t initiator = open;
        open = work.match[initiator];
        work.match[initiator] = kNone;
    }
}

// X1-X8: explicit levels and directions.
void resolve_explicit(int count, int paragraph_level, uint8_t* levels) {
    int depth = 0;
    work.status_level[0] = static_cast<uint8_t>(paragraph_level);
    work.status_override[0] = Override::neutral;
    work.status_isolate[0] = false;
    int overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;

    auto apply_override = [](int i, Override o) {
        if (o == Override::left_to_right) set_type(i, L);
        else if (o == Override::right_to_left) set_type(i, R);
    };
    auto push = [&depth](int level, Override o, bool isolate) {
        ++depth;
        work.status_level[depth] = static_cast<uint8_t>(level);
        work.status_override[depth] = o;
        work.status_isolate[depth] = isolate;
    };

    for (int i = 0; i < count; ++i) {
        const BidiClass c = original(i);
        const int level = work.status_level[depth];
        const int next_odd = (level + 1) | 1;
        const int next_even = (level + 2) & ~1;
        levels[i] = static_cast<uint8_t>(level);
        switch (c) {
        case RLE:
        case LRE:
        case RLO:
        case LRO: {  // X2-X5
            const bool rtl = c == RLE || c == RLO;
            const int new_level = rtl ? next_odd : next_even;
            if (new_level <= kMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0) {
                const Override o = c == RLO ? Override::right_to_left
                                   : c == LRO ? Override::left_to_right
                                              : Override::neutral;
                push(new_level, o, false);
            } else if (overflow_isolates == 0) {
                ++overflow_embeddings;
            }
            break;
        }
        case RLI:
        case LRI:
        case FSI: {  // X5a-X5c
            apply_override(i, work.status_override[depth]);
            bool rtl = c == RLI;
            if (c == FSI) {
                const int end = work.match[i] == kNone ? count : work.match[i];
                rtl = first_strong(original, i + 1, end, 0) == 1;
            }
            const int new_level = rtl ? next_odd : next_even;
            if (new_level <= kMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0) {
                ++valid_isolates;
                push(new_level, Override::neutral, true);
            } else {
                ++overflow_isolates;
            }
            break;
        }
        case PDI:  // X6a
            if (overflow_isolates > 0) {
                --overflow_isolates;
            } else if (valid_isolates > 0) {
                overflow_embeddings = 0;
                while (!work.status_isolate[depth]) --depth;
                --depth;
                --valid_isolates;
            }
            levels[i] = work.status_level[depth];
            apply_override(i, work.status_override[depth]);
            break;
        case PDF:  // X7
            if (overflow_isolates > 0) {
            } else if (overflow_embeddings > 0) {
                --overflow_embeddings;
            } else if (!work.status_isolate[depth] && depth >= 1) {
                --depth;
            }
            break;
        case B:  // X8: the piece ends here.
            levels[i] = static_cast<uint8_t>(paragraph_level);
            break;
        case BN:  // X9 removes it.
            break;
        default:  // X6
            apply_override(i, work.status_override[depth]);
            break;
        }
    }
}

// One isolating run sequence: work.sequence[0, length), all at `level`, with the
// directions sos and eos at its ends (L or R).
struct Sequence {
    int length;
    int level;
    BidiClass sos;
    BidiClass eos;

    int at(int k) const { return work.sequence[k]; }
    BidiClass type(int k) const { return type_at(at(k)); }
    void set(int k, BidiClass c) const { set_type(at(k), c); }
};

// W1-W7: weak types.
void resolve_weak(const Sequence& s) {
    // W1: NSM takes the type before it (ON after an isolate initiator or PDI).
    for (int k = 0; k < s.length; ++k) {
        if (s.type(k) != NSM) continue;
        if (k == 0) {
            s.set(k, s.sos);
        } else {
            const BidiClass before = s.type(k - 1);
            s.set(k, is_isolate_initiator(before) || before == PDI ? ON : before);
        }
    }
    // W2 and W3: EN after AL becomes AN; AL becomes R.
    BidiClass strong = s.sos;
    for (int k = 0; k < s.length; ++k) {
        const BidiClass c = s.type(k);
        if (c == L || c == R || c == AL) strong = c;
        if (c == EN && strong == AL) s.set(k, AN);
    }
    for (int k = 0; k < s.length; ++k)
        if (s.type(k) == AL) s.set(k, R);
    // W4: a single ES between two ENs, a single CS between two numbers of one type.
    for (int k = 1; k + 1 < s.length; ++k) {
        const BidiClass c = s.type(k);
        const BidiClass before = s.type(k - 1), after = s.type(k + 1);
        if (c == ES && before == EN && after == EN) s.set(k, EN);
        else if (c == CS && before == EN && after == EN) s.set(k, EN);
        else if (c == CS && before == AN && after == AN) s.set(k, AN);
    }
    // W5: a sequence of ETs next to an EN becomes EN.
    for (int k = 0; k < s.length;) {
        if (s.type(k) != ET) {
            ++k;
            continue;
        }
        int end = k;
        while (end < s.length && s.type(end) == ET) ++end;
        const bool next_to_en = (k > 0 && s.type(k - 1) == EN) || (end < s.length && s.type(end) == EN);
        if (next_to_en)
            for (int j = k; j < end; ++j) s.set(j, EN);
        k = end;
    }
    // W6: remaining separators and terminators become ON.
    for (int k = 0; k < s.length; ++k) {
        const BidiClass c = s.type(k);
        if (c == ES || c == ET || c == CS) s.set(k, ON);
    }
    // W7: EN after L (or sos L) becomes L.
    strong = s.sos;
    for (int k = 0; k < s.length; ++k) {
        const BidiClass c = s.type(k);
        if (c == L || c == R) strong = c;
        if (c == EN && strong == L) s.set(k, L);
    }
}

// The strong direction a type gives the neutrals rules: numbers count as R.
BidiClass strong_direction(BidiClass c) {
    if (c == L) return L;
    if (c == R || c == EN || c == AN) return R;
    return ON;
}

// The pair code point a bracket matches under canonical equivalence (U+2329/U+232A are
// canonically U+3008/U+3009).
char32_t canonical_bracket(char32_t cp) {
    if (cp == 0x2329) return 0x3008;
    if (cp == 0x232A) return 0x3009;
    return cp;
}

// BD16: the bracket pairs of the sequence. Each pair's opening bracket records its closing
// bracket's place in the sequence in work.match (free there: brackets are no isolates).
// Returns whether there is any pair.
bool find_bracket_pairs(const char32_t* text, const Sequence& s) {
    int top = 0;
    bool any = false;
    for (int k = 0; k < s.length; ++k) {
        const int i = s.at(k);
        if (s.type(k) != ON) continue;
        const Bracket bracket = bidi_bracket(text[i]);
        if (bracket.type == BracketType::open) {
            if (top == kBracketStackSize) return any;  // stack full: no more pairs here
            work.bracket_pair[top] = static_cast<uint16_t>(canonical_bracket(bracket.pair));
            work.bracket_position[top] = static_cast<uint16_t>(k);
            ++top;
        } else if (bracket.type == BracketType::close) {
            const char32_t cp = canonical_bracket(text[i]);
            for (int e = top - 1; e >= 0; --e) {
                if (work.bracket_pair[e] != cp) continue;
                work.match[s.at(work.bracket_position[e])] = static_cast<uint16_t>(k);
                any = true;
                top = e;
                break;
            }
        }
    }
    return any;
}

// N0: paired brackets take the embedding direction, or the other direction when only that
// is inside and before them.
void resolve_brackets(const char32_t* text, const Sequence& s) {
    if (!find_bracket_pairs(text, s)) return;
    const BidiClass embedding = (s.level & 1) ? R : L;
    for (int open = 0; open < s.length; ++open) {
        const int i = s.at(open);
        if (work.match[i] == kNone || s.type(open) != ON) continue;
        const int close = work.match[i];
        bool inside_embedding = false, inside_other = false;
        for (int k = open + 1; k < close; ++k) {
            const BidiClass d = strong_direction(s.type(k));
            if (d == embedding) inside_embedding = true;
            else if (d != ON) inside_other = true;
        }
        BidiClass resolved;
        if (inside_embedding) {
            resolved = embedding;
        } else if (inside_other) {
            BidiClass before = s.sos;
            for (int k = open - 1; k >= 0; --k) {
                const BidiClass d = strong_direction(s.type(k));
                if (d != ON) {
                    before = d;
                    break;
                }
            }
            resolved = before != embedding ? before : embedding;
        } else {
            continue;
        }
        s.set(open, resolved);
        s.set(close, resolved);
        // Marks that were NSM before W1 follow their bracket.
        auto marks_follow = [&s, resolved](int bracket) {
            for (int k = bracket + 1; k < s.length && original(s.at(k)) == NSM; ++k) s.set(k, resolved);
        };
        marks_follow(open);
        marks_follow(close);
    }
}

bool is_neutral_or_isolate(BidiClass c) {
    return c == B || c == S || c == WS || c == ON || is_isolate_initiator(c) || c == PDI;
}

// N1-N2: a run of neutrals between two strong directions that agree takes that direction,
// else the embedding direction.
void resolve_neutrals(const Sequence& s) {
    const BidiClass embedding = (s.level & 1) ? R : L;
    for (int k = 0; k < s.length;) {
        if (!is_neutral_or_isolate(s.type(k))) {
            ++k;
            continue;
        }
        int end = k;
        while (end < s.length && is_neutral_or_isolate(s.type(end))) ++end;
        const BidiClass before = k == 0 ? s.sos : strong_direction(s.type(k - 1));
        const BidiClass after = end == s.length ? s.eos : strong_direction(s.type(end));
        const BidiClass resolved = before == after ? before : embedding;
        for (int j = k; j < end; ++j) s.set(j, resolved);
        k = end;
    }
}

// I1-I2: implicit levels, once every sequence is resolved (the embedding levels mark the
// level runs until then).
void resolve_implicit(int count, uint8_t* levels) {
    for (int i = 0; i < count; ++i) {
        if (is_removed(i)) continue;
        const BidiClass c = type_at(i);
        int level = levels[i];
        if ((level & 1) == 0) {
            if (c == R) level += 1;
            else if (c == AN || c == EN) level += 2;
        } else if (c == L || c == EN || c == AN) {
            level += 1;
        }
        levels[i] = static_cast<uint8_t>(level);
    }
}

BidiClass direction_of_level(int level) { return (level & 1) ? R : L; }

// X10: the isolating run sequences, each resolved in turn (W1-N2).
void resolve_sequences(const char32_t* text, int count, int paragraph_level, uint8_t* levels) {
    int previous_kept = -1;
    for (int i = 0; i < count; ++i) {
        if (is_removed(i)) continue;
        const int before = previous_kept;
        previous_kept = i;
        if (before >= 0 && levels[before] == levels[i]) continue;  // not the start of a level run
        if (original(i) == PDI && work.match[i] != kNone) continue;  // continues its initiator's sequence
        // Gather the level runs of the sequence: a run ending with an initiator continues
        // with the run of its matching PDI.
        Sequence s{0, levels[i], L, L};
        int run = i;
        while (true) {
            int last = run;
            for (int k = run; k < count; ++k) {
                if (is_removed(k)) continue;
                if (levels[k] != s.level) break;
                work.sequence[s.length++] = static_cast<uint16_t>(k);
                last = k;
            }
            const uint16_t pdi = work.match[last];
            if (!is_isolate_initiator(original(last)) || pdi == kNone || pdi <= last) break;
            run = pdi;
        }
        const int last = s.at(s.length - 1);
        const int level_before = before >= 0 ? levels[before] : paragraph_level;
        int after = last + 1;
        while (after < count && is_removed(after)) ++after;
        const int level_after =
            after < count && !is_isolate_initiator(original(last)) ? levels[after] : paragraph_level;
        s.sos = direction_of_level(s.level > level_before ? s.level : level_before);
        s.eos = direction_of_level(s.level > level_after ? s.level : level_after);

        resolve_weak(s);
        resolve_brackets(text, s);
        resolve_neutrals(s);
    }
}

// Resolves text[0, count) up to kMaxParagraph code points and the first B at
// `paragraph_level`; returns how many it resolved.
int resolve_piece(const char32_t* text, int count, int paragraph_level, uint8_t* levels) {
    int n = 0;
    while (n < count && n < kMaxParagraph) {
        const BidiClass c = bidi_class(text[n]);
        work.original[n] = static_cast<uint8_t>(c);
        work.type[n] = work.original[n];
        ++n;
        if (c == B) break;
    }
    match_isolates(n);
    resolve_explicit(n, paragraph_level, levels);
    resolve_sequences(text, n, paragraph_level, levels);
    resolve_implicit(n, levels);
    // Removed characters take the level before them.
    for (int i = 0; i < n; ++i)
        if (is_removed(i)) levels[i] = static_cast<uint8_t>(i > 0 ? levels[i - 1] : paragraph_level);
    return n;
}

}  // namespace

int bidi_resolve(const char32_t* text, int count, Direction direction, uint8_t* levels) {
    int paragraph_level = direction == Direction::right_to_left ? 1 : 0;
    if (!text || !levels || count <= 0) return paragraph_level;
    if (direction == Direction::automatic)
        paragraph_level = first_strong([text](int i) { return bidi_class(text[i]); }, 0, count, 0);
    for (int start = 0; start < count;)
        start += resolve_piece(text + start, count - start, paragraph_level, levels + start);
    return paragraph_level;
}

// ---- lines ----

namespace {

// Characters that L1 returns to the paragraph level before a separator or the line's end.
bool is_l1_whitespace(BidiClass c) {
    return c == WS || is_isolate_initiator(c) || c == PDI || bidi_removed_by_x9(c);
}

// L1 for [start, end) of the line ending at line_end, into out[0, end - start).
void line_levels(const char32_t* text, const uint8_t* levels, int paragraph_level, int start, int end,
                 int line_end, uint8_t* out) {
    // Whether the whitespace at `end` runs into the line's end or a separator.
    bool reset = true;
    for (int i = end; i < line_end; ++i) {
        const BidiClass c = bidi_class(text[i]);
        if (c == S || c == B) break;
        if (!is_l1_whitespace(c)) {
            reset = false;
            break;
        }
    }
    for (int i = end - 1; i >= start; --i) {
        const BidiClass c = bidi_class(text[i]);
        uint8_t level = levels[i];
        if (c == S || c == B) {
            level = static_cast<uint8_t>(paragraph_level);
            reset = true;
        } else if (is_l1_whitespace(c)) {
            if (reset) level = static_cast<uint8_t>(paragraph_level);
        } else {
            reset = false;
        }
        out[i - start] = level;
    }
}

// L2 on one piece: reverses every run at each level from the highest down to the lowest
// odd one. `piece_levels` and `visual` are reversed together.
void reorder_piece(uint8_t* piece_levels, int n, uint16_t* visual) {
    int highest = 0, lowest_odd = 255;
    for (int k = 0; k < n; ++k) {
        if (piece_levels[k] > highest) highest = piece_levels[k];
        if ((piece_levels[k] & 1) && piece_levels[k] < lowest_odd) lowest_odd = piece_levels[k];
    }
    for (int level = highest; level >= lowest_odd; --level) {
        for (int k = 0; k < n;) {
            if (piece_levels[k] < level) {
                ++k;
                continue;
            }
            int end = k;
            while (end < n && piece_levels[end] >= level) ++end;
            for (int a = k, b = end - 1; a < b; ++a, --b) {
                const uint16_t v = visual[a];
                visual[a] = visual[b];
                visual[b] = v;
                const uint8_t l = piece_levels[a];
                piece_levels[a] = piece_levels[b];
                piece_levels[b] = l;
            }
            k = end;
        }
    }
}

constexpr int kMaxLineEnd = 65536;

int clamp_level(int level) { return level < 0 ? 0 : level > kMaxDepth + 1 ? kMaxDepth + 1 : level; }

}  // namespace

void bidi_line_levels(const char32_t* text, const uint8_t* levels, int paragraph_level, int start, int end,
                      uint8_t* line_levels_out) {
    if (!text || !levels || !line_levels_out || start < 0 || end <= start) return;
    line_levels(text, levels, clamp_level(paragraph_level), start, end, end, line_levels_out);
}

void bidi_reorder_line(const char32_t* text, const uint8_t* levels, int paragraph_level, int start, int end,
                       uint16_t* visual) {
    if (!text || !levels || !visual || start < 0 || end <= start || end > kMaxLineEnd) return;
    paragraph_level = clamp_level(paragraph_level);
    const int length = end - start;
    const int pieces = (length + kMaxParagraph - 1) / kMaxParagraph;
    int written = 0;
    for (int p = 0; p < pieces; ++p) {
        // Odd paragraph levels place the pieces right to left: the last piece first.
        const int piece = (paragraph_level & 1) ? pieces - 1 - p : p;
        const int piece_start = start + piece * kMaxParagraph;
        const int piece_end = piece_start + kMaxParagraph < end ? piece_start + kMaxParagraph : end;
        const int n = piece_end - piece_start;
        uint8_t* const piece_levels = work.type;
        line_levels(text, levels, paragraph_level, piece_start, piece_end, end, piece_levels);
        uint16_t* out = visual + written;
        for (int k = 0; k < n; ++k) out[k] = static_cast<uint16_t>(piece_start + k);
        reorder_piece(piece_levels, n, out);
        written += n;
    }
}

}  // namespace unicode
