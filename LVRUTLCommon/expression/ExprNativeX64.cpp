// The translation of a compiled program's record code into x86-64 machine code, assembled with
// asmjit. Each step becomes the scalar IEEE double instruction its kernel is (ExprKernels.h), in
// the record code's order, or a call of the kernel's routine through its address: no fused
// multiply-add, no reassociation, no reciprocal. The slots that the steps write live in xmm
// registers (the frame when they run out, and across calls, which keep no xmm register), the
// columns are read from the record and the constants from a pool after the code. Whatever the
// record executor would leave to the exact executor (a zero divisor, a square root below zero, a
// handler that fails or reports) leaves the code for the exact executor, as ExprNativeEntry
// says, and errno is the caller's to clear and test, as for the record code. The code keeps
// nothing between calls, so that it runs on any number of threads at once.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace lvrutl::internal {
namespace {

namespace x86 = asmjit::x86;
using Code = LVRUTLExprProgram::Code;

// xmm0 and xmm1 are the work registers; the others hold slots.
constexpr std::uint32_t kFirstSlotRegister = 2;
constexpr std::uint32_t kSlotRegisters = 14;
constexpr std::uint32_t kNoPlace = ~std::uint32_t{0};

// The pool's first entries, 16 bytes each so that packed operations may read them.
constexpr std::int32_t kPoolOne = 0;         // 1.0: a relation's or a truth's mask made a real
constexpr std::int32_t kPoolSign = 16;       // the sign bit: negation
constexpr std::int32_t kPoolMagnitude = 32;  // all bits but the sign: the magnitude
constexpr std::int32_t kPoolConstants = 48;  // then the program's constants, 8 bytes each

// add ... max as one instruction on (first, second), or on (second, first) when swapped: minsd
// x, y is x < y ? x : y, so min and max take the total so far second, and only a strictly
// smaller (larger) argument replaces it.
struct ArithmeticForm {
    x86::Inst::Id inst;
    bool swapped;
};

constexpr ArithmeticForm kArithmeticForms[] = {
    {x86::Inst::kIdAddsd, false}, {x86::Inst::kIdSubsd, false}, {x86::Inst::kIdMulsd, false},
    {x86::Inst::kIdDivsd, false}, {x86::Inst::kIdMinsd, true},  {x86::Inst::kIdMaxsd, true},
};
static_assert(ExprStep::kAdd == ExprStep{0} &&
                  std::size(kArithmeticForms) == static_cast<std::size_t>(ExprStep::kMax) + 1,
              "one form per arithmetic step, in step order");

// The relations lt ... ne as cmpsd predicates: (x relation y) is (x predicate y), or
// (y predicate x) when swapped. The ordered predicates are false on a NaN, neq is true.
struct RelationForm {
    std::uint8_t predicate;
    bool swapped;
};

constexpr std::uint8_t kCmpEq = 0;
constexpr std::uint8_t kCmpLt = 1;
constexpr std::uint8_t kCmpLe = 2;
constexpr std::uint8_t kCmpNeq = 4;

constexpr RelationForm kRelationForms[] = {
    {kCmpLt, false},   // lt
    {kCmpLt, true},    // gt
    {kCmpLe, false},   // le
    {kCmpLe, true},    // ge
    {kCmpEq, false},   // eq
    {kCmpNeq, false},  // ne
};
static_assert(std::size(kRelationForms) == static_cast<std::size_t>(ExprStep::kNe) -
                                               static_cast<std::size_t>(ExprStep::kLt) + 1,
              "one form per relation step");

RelationForm RelationFormOf(ExprStep relation) {
    return kRelationForms[static_cast<std::size_t>(relation) -
                          static_cast<std::size_t>(ExprStep::kLt)];
}

double ReadInt(double x) {
    return ExprReadRealAs(LVRUTL_TYPE_INT, x);
}

// How many of a step's slots a[0], a[1], a[2] it reads.
int OperandsRead(const ExprRecordStep& s) {
    if (s.instruction != nullptr)
        return s.instruction->operands;
    if (ExprIsFusedArithmetic(s.step) || ExprIsRelationStep(s.step) || ExprIsRelationJump(s.step) ||
        s.step == ExprStep::kMod || s.step == ExprStep::kPow)
        return 2;
    return s.step == ExprStep::kJump ? 0 : 1;
}

bool WritesResult(ExprStep step) {
    return !ExprIsJump(step) && step != ExprStep::kEnd && step != ExprStep::kEndTestingErrno;
}

bool Calls(ExprStep step) {
    return step == ExprStep::kMod || step == ExprStep::kPow || step == ExprStep::kMath ||
           step == ExprStep::kReadInt || step == ExprStep::kReal || step == ExprStep::kValue;
}

// Every step that a record code holds.
bool Translatable(ExprStep step) {
    return step <= ExprStep::kValue || (step >= ExprStep::kJump && step <= ExprStep::kMove) ||
           ExprIsRelationJump(step) || step == ExprStep::kEnd || step == ExprStep::kEndTestingErrno;
}

// A step that the walker's handler computes, its reports held back by the caller of the code:
// false when it fails, or when a routine before it failed, whose errno the handler might clear.
bool ComputeByHandler(const ExprInstruction* in, const ExprEvalScope* scope, const double* operands,
                      double* out) {
    return errno == 0 && ExprComputeStep(*in, *scope, operands, 0, out);
}

// Records the first failure of the assembler, which otherwise goes on as if it had emitted.
class Failures : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
    bool failed = false;
};

class NativeTranslator {
public:
    NativeTranslator(const Code& code, x86::Assembler& a)
        : code_(code), steps_(code.record.steps), a_(a), watched_(ExprNativeWatched(code.record)) {}

    bool Run() {
        for (const ExprRecordStep& s : steps_) {
            if (!Translatable(s.step))
                return false;
            calls_ = calls_ || Calls(s.step);
        }
        Place();
        pool_ = a_.newLabel();
        bail_ = a_.newLabel();
        for (std::size_t k = 0; k < steps_.size(); ++k)
            labels_.push_back(a_.newLabel());
        Enter();
        for (std::size_t k = 0; k < steps_.size(); ++k) {
            a_.bind(labels_[k]);
            Emit(static_cast<std::uint32_t>(k));
        }
        Exit();
        EmitPool();
        return true;
    }

private:
    // --- Where each slot lives: a register slot in an xmm register for the stretch of steps
    // from the first that names it to the last (jumps go forward only, so no path reads it
    // outside), or in the frame when the registers run out.

    struct Stretch {
        std::uint32_t slot;
        std::uint32_t first;
        std::uint32_t last;
    };

    // A register and the stretch of steps that one slot holds it for.
    struct Held {
        std::uint32_t x;
        std::uint32_t first;
        std::uint32_t last;
    };

    void Place() {
        std::vector<Stretch> stretches(code_.registers, Stretch{0, kNoPlace, 0});
        for (std::uint32_t k = 0; k < steps_.size(); ++k) {
            const ExprRecordStep& s = steps_[k];
            for (int i = 0; i < OperandsRead(s); ++i)
                Touch(stretches, s.a[i], k);
            if (WritesResult(s.step))
                Touch(stretches, s.result, k);
        }
        stretches.erase(std::remove_if(stretches.begin(), stretches.end(),
                                       [](const Stretch& r) { return r.first == kNoPlace; }),
                        stretches.end());
        std::sort(stretches.begin(), stretches.end(),
                  [](const Stretch& x, const Stretch& y) { return x.first < y.first; });
        lastOf_.assign(code_.registers, 0);
        for (const Stretch& r : stretches)
            lastOf_[r.slot] = r.last;
        registerOf_.assign(code_.registers, kNoPlace);
        frameOf_.assign(code_.registers, kNoPlace);
        std::vector<std::uint32_t> freeUntil(kSlotRegisters, 0);  // each register's last use + 1
        std::vector<bool> used(kSlotRegisters, false);
        for (const Stretch& r : stretches) {
            std::uint32_t chosen = kNoPlace;
            for (std::uint32_t x = 0; x < kSlotRegisters && chosen == kNoPlace; ++x) {
                if (!used[x] || freeUntil[x] <= r.first)
                    chosen = x;
            }
            if (chosen == kNoPlace) {
                frameOf_[r.slot] = frameSlots_++;
                continue;
            }
            used[chosen] = true;
            freeUntil[chosen] = r.last + 1;
            registerOf_[r.slot] = chosen;
            held_.push_back(Held{chosen, r.first, r.last});
        }
    }

    // Whether a step after step k names the register slot, which a relation jump's value then
    // has to be written for.
    bool ReadAfter(std::uint32_t slot, std::uint32_t k) const {
        return slot >= lastOf_.size() || lastOf_[slot] > k;
    }

    static void Touch(std::vector<Stretch>& stretches, std::uint32_t slot, std::uint32_t k) {
        if (slot >= stretches.size())
            return;  // a constant or a column
        Stretch& r = stretches[slot];
        r.slot = slot;
        r.first = std::min(r.first, k);
        r.last = std::max(r.last, k);
    }

    // --- The frame: the registers' save area for calls, the slots that have no register, then
    // a handler's operands (places 0-2) and result (3), and the arguments that the exit passes
    // on (4-6). Only a code that calls keeps the pointers it was given in callee-saved registers
    // or the frame: three pushed registers and the return address leave the stack aligned to
    // 16 bytes at the calls when the frame is a multiple of 16.

    static constexpr std::uint32_t kPlaces = 7;

    std::int32_t FrameSize() const {
        if (!calls_ && frameSlots_ == 0)
            return 0;
        const auto bytes = static_cast<std::int32_t>(8 * (kSlotRegisters + frameSlots_ + kPlaces));
        return (bytes + 15) / 16 * 16 + (calls_ ? 0 : 8);
    }

    x86::Mem FramePlace(std::uint32_t k) const {
        return x86::qword_ptr(x86::rsp,
                              static_cast<std::int32_t>(8 * (kSlotRegisters + frameSlots_ + k)));
    }

    x86::Gp Record() const { return calls_ ? x86::rbx : x86::rdi; }
    x86::Gp Out() const { return calls_ ? x86::r12 : x86::rsi; }

    void Enter() {
        if (calls_) {
            a_.push(x86::rbx);
            a_.push(x86::r12);
            a_.push(x86::r13);
            a_.mov(x86::rbx, x86::rdi);
            a_.mov(x86::r12, x86::rsi);
            a_.mov(x86::r13, x86::rdx);
        }
        if (FrameSize() != 0)
            a_.sub(x86::rsp, FrameSize());
        if (calls_) {
            a_.mov(FramePlace(4), x86::rcx);
            a_.mov(FramePlace(5), x86::r8);
            a_.mov(FramePlace(6), x86::r9);
        }
    }

    // Returns eax, which the caller set.
    void Leave() {
        Unwind();
        a_.ret();
    }

    void Unwind() {
        if (FrameSize() != 0)
            a_.add(x86::rsp, FrameSize());
        if (calls_) {
            a_.pop(x86::r13);
            a_.pop(x86::r12);
            a_.pop(x86::rbx);
        }
    }

    // Where the record cannot be finished here: false for a watched code, otherwise the tail
    // call of ExprRedoExactly with the arguments the code was given (a code that does not call
    // keeps them where they came; only rax and the xmm registers are its own).
    void Exit() {
        a_.bind(bail_);
        if (watched_) {
            a_.xor_(x86::eax, x86::eax);
            Leave();
            return;
        }
        if (calls_) {
            a_.mov(x86::rdi, x86::rbx);
            a_.mov(x86::rsi, x86::r12);
            a_.mov(x86::rdx, x86::r13);
            a_.mov(x86::rcx, FramePlace(4));
            a_.mov(x86::r8, FramePlace(5));
            a_.mov(x86::r9, FramePlace(6));
        }
        Unwind();
        a_.mov(x86::rax, reinterpret_cast<std::uint64_t>(&ExprRedoExactly));
        a_.jmp(x86::rax);
    }

    static x86::Xmm SlotRegister(std::uint32_t x) { return x86::xmm(kFirstSlotRegister + x); }

    x86::Mem SaveArea(std::uint32_t x) const {
        return x86::qword_ptr(x86::rsp, static_cast<std::int32_t>(8 * x));
    }

    // A slot as an operand: its register, or its place in the frame, the record or the pool.
    asmjit::Operand HomeOf(std::uint32_t slot) const {
        if (slot < code_.registers) {
            if (registerOf_[slot] != kNoPlace)
                return SlotRegister(registerOf_[slot]);
            return x86::qword_ptr(x86::rsp,
                                  static_cast<std::int32_t>(8 * (kSlotRegisters + frameOf_[slot])));
        }
        if (code_.IsConstantSlot(slot)) {
            const auto k = static_cast<std::int32_t>(slot - code_.registers);
            return x86::qword_ptr(pool_, kPoolConstants + 8 * k);
        }
        return x86::qword_ptr(Record(),
                              static_cast<std::int32_t>(8 * (slot - code_.record.firstColumn)));
    }

    // --- Moving values.

    void Load(const x86::Xmm& work, std::uint32_t slot) {
        const asmjit::Operand home = HomeOf(slot);
        if (home.isReg()) {
            if (home.as<x86::Xmm>() != work)
                a_.movapd(work, home.as<x86::Xmm>());
            return;
        }
        a_.movsd(work, home.as<x86::Mem>());
    }

    void Store(std::uint32_t slot, const x86::Xmm& work) {
        const asmjit::Operand home = HomeOf(slot);
        if (home.isReg()) {
            if (home.as<x86::Xmm>() != work)
                a_.movapd(home.as<x86::Xmm>(), work);
            return;
        }
        a_.movsd(home.as<x86::Mem>(), work);
    }

    // *out <- the slot's value, straight from its register when it has one.
    void StoreOut(std::uint32_t slot) {
        const asmjit::Operand home = HomeOf(slot);
        if (home.isReg()) {
            a_.movsd(x86::qword_ptr(Out()), home.as<x86::Xmm>());
            return;
        }
        a_.movsd(x86::xmm0, home.as<x86::Mem>());
        a_.movsd(x86::qword_ptr(Out()), x86::xmm0);
    }

    // The register to compute a step's result in: its slot's own, unless that is the second
    // operand, which the first's move into it would overwrite.
    x86::Xmm WorkFor(std::uint32_t result, std::uint32_t second) const {
        const asmjit::Operand home = HomeOf(result);
        if (home.isReg() && !(HomeOf(second) == home))
            return home.as<x86::Xmm>();
        return x86::xmm0;
    }

    // --- The steps.

    void Emit(std::uint32_t k) {
        const ExprRecordStep& s = steps_[k];
        if (ExprIsFusedArithmetic(s.step)) {
            if (s.step == ExprStep::kDiv)
                BailOnZero(s.a[1]);
            const ArithmeticForm form = kArithmeticForms[static_cast<std::size_t>(s.step)];
            Binary(s, form.inst, s.a[form.swapped ? 1 : 0], s.a[form.swapped ? 0 : 1]);
            return;
        }
        switch (s.step) {
            case ExprStep::kMod:
                BailOnZero(s.a[1]);
                Call(k, reinterpret_cast<const void*>(&ExprRemainder), 2);
                return;
            case ExprStep::kPow:
                Call(k, reinterpret_cast<const void*>(&ExprPower), 2);
                return;
            case ExprStep::kNegate:
                Masked(s, x86::Inst::kIdXorpd, kPoolSign);
                return;
            case ExprStep::kAbs:
                Masked(s, x86::Inst::kIdAndpd, kPoolMagnitude);
                return;
            case ExprStep::kTruth:
                Truth(s, kCmpNeq);
                return;
            case ExprStep::kNot:
                Truth(s, kCmpEq);
                return;
            case ExprStep::kReadInt:
                Call(k, reinterpret_cast<const void*>(&ReadInt), 1);
                return;
            case ExprStep::kSqrt:
                SquareRoot(s);
                return;
            case ExprStep::kMath:
                Call(k, reinterpret_cast<const void*>(s.routine), 1);
                return;
            case ExprStep::kReal:
            case ExprStep::kValue:
                Handler(k);
                return;
            case ExprStep::kMove:
                Load(x86::xmm0, s.a[0]);
                Store(s.result, x86::xmm0);
                return;
            case ExprStep::kJump:
                a_.jmp(Target(k));
                return;
            case ExprStep::kJumpIfTrue:
                JumpOnTruth(s, k, true);
                return;
            case ExprStep::kJumpIfFalse:
                JumpOnTruth(s, k, false);
                return;
            case ExprStep::kEnd:
            case ExprStep::kEndTestingErrno:
                StoreOut(s.a[0]);
                a_.mov(x86::eax, 1);
                Leave();
                return;
            default:
                // Translatable lets no other step through.
                RelationStep(s, k);
                return;
        }
    }

    asmjit::Label Target(std::uint32_t k) const { return labels_[k + 1 + steps_[k].skip]; }

    // result <- first op second.
    void Binary(const ExprRecordStep& s, x86::Inst::Id inst, std::uint32_t first,
                std::uint32_t second) {
        const x86::Xmm work = WorkFor(s.result, second);
        Load(work, first);
        a_.emit(inst, work, HomeOf(second));
        Store(s.result, work);
    }

    // A zero divisor, -0.0 included, leaves the code; a NaN passes, and so does a constant that
    // is no zero without a test.
    void BailOnZero(std::uint32_t divisor) {
        if (code_.IsConstantSlot(divisor) &&
            !ExprIsZeroDivisor(code_.constants[divisor - code_.registers]))
            return;
        const asmjit::Label passes = a_.newLabel();
        a_.xorpd(x86::xmm1, x86::xmm1);
        a_.emit(x86::Inst::kIdUcomisd, x86::xmm1, HomeOf(divisor));
        a_.jp(passes);
        a_.je(bail_);
        a_.bind(passes);
    }

    // The sign bit flipped or cleared by a mask of the pool.
    void Masked(const ExprRecordStep& s, x86::Inst::Id inst, std::int32_t mask) {
        const x86::Xmm work = WorkFor(s.result, s.a[0]);
        Load(work, s.a[0]);
        a_.emit(inst, work, x86::ptr(pool_, mask));
        Store(s.result, work);
    }

    // The bool of a[0] (neq 0), or its negation (eq 0), as 1.0 or 0.0.
    void Truth(const ExprRecordStep& s, std::uint8_t predicate) {
        const x86::Xmm work = WorkFor(s.result, s.a[0]);
        Load(work, s.a[0]);
        a_.xorpd(x86::xmm1, x86::xmm1);
        a_.cmpsd(work, x86::xmm1, asmjit::Imm(predicate));
        a_.andpd(work, x86::ptr(pool_, kPoolOne));
        Store(s.result, work);
    }

    // sqrtsd is the correctly rounded root that the library routine returns; the routine's one
    // failure, an argument below zero, leaves the code.
    void SquareRoot(const ExprRecordStep& s) {
        const asmjit::Label passes = a_.newLabel();
        Load(x86::xmm0, s.a[0]);
        a_.xorpd(x86::xmm1, x86::xmm1);
        a_.ucomisd(x86::xmm0, x86::xmm1);
        a_.jp(passes);
        a_.jb(bail_);
        a_.bind(passes);
        const x86::Xmm work = WorkFor(s.result, s.result);
        a_.sqrtsd(work, x86::xmm0);
        Store(s.result, work);
    }

    // A routine of one or two reals: its operands in xmm0 and xmm1, its result in xmm0.
    void Call(std::uint32_t k, const void* routine, int operands) {
        const ExprRecordStep& s = steps_[k];
        Load(x86::xmm0, s.a[0]);
        if (operands == 2)
            Load(x86::xmm1, s.a[1]);
        CallSaving(k, routine);
        Store(s.result, x86::xmm0);
    }

    // The walker's handler, through ComputeByHandler: the operands and the result in the frame.
    void Handler(std::uint32_t k) {
        const ExprRecordStep& s = steps_[k];
        for (int i = 0; i < OperandsRead(s); ++i) {
            Load(x86::xmm0, s.a[i]);
            a_.movsd(FramePlace(static_cast<std::uint32_t>(i)), x86::xmm0);
        }
        a_.mov(x86::rdi, reinterpret_cast<std::uint64_t>(s.instruction));
        a_.mov(x86::rsi, x86::r13);
        a_.lea(x86::rdx, FramePlace(0));
        a_.lea(x86::rcx, FramePlace(3));
        CallSaving(k, reinterpret_cast<const void*>(&ComputeByHandler));
        a_.test(x86::al, x86::al);
        a_.jz(bail_);
        a_.movsd(x86::xmm0, FramePlace(3));
        Store(s.result, x86::xmm0);
    }

    // Calls routine, the registers that hold a value a later step reads saved around the call
    // (moves, which keep the routine's flags).
    void CallSaving(std::uint32_t k, const void* routine) {
        for (const Held& h : held_) {
            if (h.first < k && h.last > k)
                a_.movsd(SaveArea(h.x), SlotRegister(h.x));
        }
        a_.mov(x86::rax, reinterpret_cast<std::uint64_t>(routine));
        a_.call(x86::rax);
        for (const Held& h : held_) {
            if (h.first < k && h.last > k)
                a_.movsd(SlotRegister(h.x), SaveArea(h.x));
        }
    }

    // On to the target when a[0] is true (not zero, or a NaN), or when it is false.
    void JumpOnTruth(const ExprRecordStep& s, std::uint32_t k, bool whenTrue) {
        a_.xorpd(x86::xmm1, x86::xmm1);
        a_.emit(x86::Inst::kIdUcomisd, x86::xmm1, HomeOf(s.a[0]));
        if (whenTrue) {
            a_.jne(Target(k));
            a_.jp(Target(k));
            return;
        }
        const asmjit::Label stays = a_.newLabel();
        a_.jp(stays);
        a_.je(Target(k));
        a_.bind(stays);
    }

    // A relation as 1.0 or 0.0 into its slot, and for a relation jump on to the target when it
    // does not hold: both from the one mask that cmpsd computes.
    void RelationStep(const ExprRecordStep& s, std::uint32_t k) {
        const bool jumps = ExprIsRelationJump(s.step);
        const RelationForm form = RelationFormOf(jumps ? ExprRelationStepOf(s.step) : s.step);
        const std::uint32_t first = form.swapped ? s.a[1] : s.a[0];
        const std::uint32_t second = form.swapped ? s.a[0] : s.a[1];
        const x86::Xmm work = WorkFor(s.result, second);
        Load(work, first);
        a_.emit(x86::Inst::kIdCmpsd, work, HomeOf(second), asmjit::Imm(form.predicate));
        if (!jumps) {
            a_.andpd(work, x86::ptr(pool_, kPoolOne));
            Store(s.result, work);
            return;
        }
        a_.movq(x86::rax, work);
        if (ReadAfter(s.result, k)) {
            a_.andpd(work, x86::ptr(pool_, kPoolOne));
            Store(s.result, work);
        }
        a_.test(x86::rax, x86::rax);
        a_.jz(Target(k));
    }

    void EmitPool() {
        a_.align(asmjit::AlignMode::kData, 16);
        a_.bind(pool_);
        const std::uint64_t sign = std::uint64_t{1} << 63;
        const std::uint64_t masks[] = {0x3FF0000000000000, 0, sign, 0, ~sign, 0};
        a_.embed(masks, sizeof masks);
        if (!code_.constants.empty())
            a_.embed(code_.constants.data(), code_.constants.size() * sizeof(double));
    }

    const Code& code_;
    const std::vector<ExprRecordStep>& steps_;
    x86::Assembler& a_;
    const bool watched_;
    bool calls_ = false;
    std::vector<std::uint32_t> lastOf_;      // per register slot: the last step that names it
    std::vector<std::uint32_t> registerOf_;  // per register slot: its xmm register, if any
    std::vector<std::uint32_t> frameOf_;     // per register slot without one: its frame place
    std::uint32_t frameSlots_ = 0;
    std::vector<Held> held_;             // per slot with a register
    std::vector<asmjit::Label> labels_;  // per step
    asmjit::Label pool_;
    asmjit::Label bail_;
};

// The System V calling convention on x86-64, which the code follows.
bool WritesForHost() {
    const asmjit::Environment host = asmjit::Environment::host();
    return host.arch() == asmjit::Arch::kX64 && !host.isPlatformWindows();
}

}  // namespace

bool ExprTranslateNative(Code& code) {
    if (code.callsWalker || code.record.steps.empty() || !WritesForHost())
        return false;
    asmjit::CodeHolder holder;
    Failures failures;
    holder.init(asmjit::Environment::host());
    holder.setErrorHandler(&failures);
    x86::Assembler assembler(&holder);
    if (!NativeTranslator(code, assembler).Run() || failures.failed)
        return false;
    if (holder.flatten() != asmjit::kErrorOk || holder.resolveUnresolvedLinks() != asmjit::kErrorOk)
        return false;
    const std::size_t size = holder.codeSize();
    void* pages = code.nativePages.Reserve(size);
    if (pages == nullptr ||
        holder.relocateToBase(reinterpret_cast<std::uint64_t>(pages)) != asmjit::kErrorOk ||
        holder.copyFlattenedData(pages, size) != asmjit::kErrorOk) {
        code.nativePages = ExecutablePages();
        return false;
    }
    const void* entry = code.nativePages.Seal();
    if (entry == nullptr)
        return false;
    code.native = reinterpret_cast<ExprNativeEntry>(const_cast<void*>(entry));
    return true;
}

}  // namespace lvrutl::internal
