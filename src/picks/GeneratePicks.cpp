#include "picks/GeneratePicks.h"

#include "dataset/TextHelpers.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <vector>

namespace zv {
namespace {

// Combinations are written as mark positions, 0 for ◎ (H1) to 5 for the second × (H6).
using Pair = std::array<int, 2>;
using Triple = std::array<int, 3>;

constexpr Pair kQuinellaAxis[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
constexpr Pair kQuinellaBox[] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr Pair kQuinellaFormation[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                       {1, 2}, {1, 3}, {1, 4}, {1, 5}};

// Every trio of the six that holds ◎ or ○, in lexicographic order; the axis form is its first
// ten entries, the ones holding ◎.
constexpr Triple kTrioFormation[] = {
    {0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}, {0, 2, 3}, {0, 2, 4}, {0, 2, 5}, {0, 3, 4},
    {0, 3, 5}, {0, 4, 5}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 3, 4}, {1, 3, 5}, {1, 4, 5}};
constexpr Triple kTrioBox[] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// The box is grouped by where ◎ finishes: first, second, third, nowhere.
constexpr Triple kTrifectaBox[] = {
    {0, 1, 2}, {0, 1, 3}, {0, 2, 1}, {0, 2, 3}, {0, 3, 1}, {0, 3, 2}, //
    {1, 0, 2}, {1, 0, 3}, {2, 0, 1}, {2, 0, 3}, {3, 0, 1}, {3, 0, 2}, //
    {1, 2, 0}, {1, 3, 0}, {2, 1, 0}, {2, 3, 0}, {3, 1, 0}, {3, 2, 0}, //
    {1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};

// First place from `firsts`; second and third run through the other places of 0..5 in mark order.
std::vector<Triple> TrifectaWithFirsts(std::initializer_list<int> firsts, int lowestOther) {
    std::vector<Triple> result;
    for (int first : firsts)
        for (int second = lowestOther; second < 6; ++second)
            for (int third = lowestOther; third < 6; ++third)
                if (second != first && third != first && third != second)
                    result.push_back({first, second, third});
    return result;
}

bool IsPattern(const PicksInput& input, Pattern p) {
    return input.pattern == p;
}

bool IsExpectedOrUpset(const PicksInput& input) {
    return IsPattern(input, Pattern::Expected) || IsPattern(input, Pattern::Upset);
}

std::span<const Pair> QuinellaCombinations(QuinellaForm form) {
    switch (form) {
    case QuinellaForm::Axis:
        return kQuinellaAxis;
    case QuinellaForm::Box:
        return kQuinellaBox;
    case QuinellaForm::Formation:
        break;
    }
    return kQuinellaFormation;
}

std::span<const Triple> TrioCombinations(TrioForm form) {
    switch (form) {
    case TrioForm::Axis:
        return std::span<const Triple>(kTrioFormation).first(10);
    case TrioForm::Box:
        return kTrioBox;
    case TrioForm::Formation:
        break;
    }
    return kTrioFormation;
}

// Made once: every race asks for its form's combinations, and for their count.
std::span<const Triple> TrifectaCombinations(TrifectaForm form) {
    static const std::vector<Triple> firstPlaceAxis = TrifectaWithFirsts({0}, 1);
    static const std::vector<Triple> formation = TrifectaWithFirsts({0, 1}, 0);
    switch (form) {
    case TrifectaForm::FirstPlaceAxis:
        return firstPlaceAxis;
    case TrifectaForm::Box:
        return kTrifectaBox;
    case TrifectaForm::Formation:
        break;
    }
    return formation;
}

// The horse numbers at the combination's mark places; false when one of the places is unfilled.
template <size_t N>
bool HorsesOf(const std::array<int, N>& places, const std::array<int, 6>& marked,
              std::array<int, N>& horses) {
    for (size_t i = 0; i < N; ++i) {
        horses[i] = marked[static_cast<size_t>(places[i])];
        if (horses[i] == 0)
            return false;
    }
    return true;
}

// A horse number in two digits, as the codes hold it; one of three digits or more (which the
// service's fields never have) keeps all of its digits.
char* writeHorse(char* out, int horse) {
    if (horse < 0 || horse > 99)
        return WriteTwoDigits(out, horse);
    *out++ = static_cast<char>('0' + horse / 10);
    *out++ = static_cast<char>('0' + horse % 10);
    return out;
}

// The codes are made in a buffer of the longest code and copied into their strings once: a
// race makes some sixty of them.
using CodeText = std::array<char, 3 * 12>;

char* Code(CodeText& text, const std::array<int, 2>& horses) {
    auto [low, high] = std::minmax(horses[0], horses[1]);
    char* end = writeHorse(writeHorse(text.data(), low), high);
    *end++ = '0';
    *end++ = '0';
    return end;
}

char* Code(CodeText& text, std::array<int, 3> horses, bool ordered) {
    if (!ordered) {
        // Three compare-and-exchange steps sort three numbers.
        if (horses[1] < horses[0])
            std::swap(horses[0], horses[1]);
        if (horses[2] < horses[1])
            std::swap(horses[1], horses[2]);
        if (horses[1] < horses[0])
            std::swap(horses[0], horses[1]);
    }
    char* end = text.data();
    for (int horse : horses)
        end = writeHorse(end, horse);
    return end;
}

// The codes of the combinations whose mark places are all filled, in the combinations' order.
template <size_t N, typename MakeCode>
std::vector<std::string> Codes(std::span<const std::array<int, N>> combinations,
                               const std::array<int, 6>& marked, MakeCode code) {
    std::vector<std::string> codes;
    codes.reserve(combinations.size());
    CodeText text;
    for (const auto& places : combinations) {
        std::array<int, N> horses{};
        if (HorsesOf(places, marked, horses))
            codes.emplace_back(text.data(), code(text, horses));
    }
    return codes;
}

} // namespace

QuinellaForm ChooseQuinellaForm(const PicksInput& input) {
    if (IsExpectedOrUpset(input) && input.quinellaAxis)
        return QuinellaForm::Axis;
    if (IsPattern(input, Pattern::Favourite))
        return QuinellaForm::Box;
    return QuinellaForm::Formation;
}

TrioForm ChooseTrioForm(const PicksInput& input) {
    if (IsPattern(input, Pattern::LongShot))
        return TrioForm::Formation;
    if (IsExpectedOrUpset(input))
        return TrioForm::Axis;
    return TrioForm::Box;
}

TrifectaForm ChooseTrifectaForm(const PicksInput& input) {
    if (IsExpectedOrUpset(input) && input.trifectaAxis)
        return TrifectaForm::FirstPlaceAxis;
    if (IsPattern(input, Pattern::Favourite))
        return TrifectaForm::Box;
    return TrifectaForm::Formation;
}

int PointCount(QuinellaForm form) {
    return static_cast<int>(QuinellaCombinations(form).size());
}
int PointCount(TrioForm form) {
    return static_cast<int>(TrioCombinations(form).size());
}
int PointCount(TrifectaForm form) {
    return static_cast<int>(TrifectaCombinations(form).size());
}

bool HasTrifectaPicks(int raceNumber) {
    return raceNumber > 8;
}

PickSet GeneratePicks(const PicksInput& input, int raceNumber) {
    const auto quinellaForm = ChooseQuinellaForm(input);
    const auto trioForm = ChooseTrioForm(input);
    const auto trifectaForm = ChooseTrifectaForm(input);

    const auto quinellas = QuinellaCombinations(quinellaForm);
    const auto trios = TrioCombinations(trioForm);
    const auto trifectas = TrifectaCombinations(trifectaForm);

    PickSet picks;
    const auto& marked = input.markedHorses;
    const std::string empty = kEmptyPickCode;
    if (marked[0] == 0) {
        picks.quinella.assign(quinellas.size(), empty);
        picks.trio.assign(trios.size(), empty);
        picks.trifecta.assign(trifectas.size(), empty);
        return picks;
    }

    picks.quinella = Codes(quinellas, marked,
                           [](CodeText& text, const auto& horses) { return Code(text, horses); });
    picks.trio = Codes(trios, marked, [](CodeText& text, const auto& horses) {
        return Code(text, horses, false);
    });
    if (HasTrifectaPicks(raceNumber))
        picks.trifecta = Codes(trifectas, marked, [](CodeText& text, const auto& horses) {
            return Code(text, horses, true);
        });
    else
        picks.trifecta.assign(trifectas.size(), empty);
    return picks;
}

} // namespace zv
