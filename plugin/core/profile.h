#pragma once
// The model profile: everything that differs in code between the plug-ins of series C, H, L
// and M. One TChild class serves them all; a deliverable is fixed at build time by its form
// description and by this profile, a YAML file embedded in the module next to the form.
//
//   deliverable: CedarB
//   series: C                     # C | H | L | M
//   variant: B                    # A | B | C | base
//   code_line: cedarb             # cedarb | series_variant | base_model
//   dispatcher: reference         # reference | base_model (default: base_model with that line)
//   form: TChild.yaml             # the child form's description, relative to the profile
//   help_file: Cedar.hlp
//   read_complete_index: 813      # the reply that completes the initial read
//   highest_index: 6176           # highest register index the image keeps
//   typed_register_clamp: 255     # 255 or 244
//   download_bound: 806           # exclusive upper register of the configuration download
//   brightness: {caption: Brightness, max: 7, guarded: true}   # guarded: the handler writes
//                                 # nothing while Updating is set
//   print_string_editor: {width: 250, height: 160}
//   poll_interval_reset: false    # each sent poll cycle sets the interval back to 500 ms
//   data_table_grows: true        # the Data Table grid grows as indexes arrive
//   serial_address_label: Label515   # or empty when the form has none
//   form_names: {ComboBox95: ComboBox96}   # reference control name: this form's name for it
//   pieces: {bargraph: false, k_factor_dialog: false, second_display_source: false,
//            third_display_source: false, macro_page: true,
//            lin_file_runs_on: true}   # a linearization file longer than the tables chosen
//                                 # runs on into the tables after them (grids with numbers)
//   initial_read:                 # in this order
//     - {from: A, to: X}
//     - {from: 1, to: 831, skip: [722, 727]}
//     - {from: 2049, to: 2144}
//   intake_indexes: {add: [], remove: []}        # against the code line's own set
//   dispatcher_indexes: {add: [], remove: []}    # against the reference dispatcher
//   handlers: {add: [], lack: []}                # against the reference handler set
//   edit_bindings:                               # against the reference binding table
//     remove: [{handler: OnDemandChange, controls: [ComboBox103]}]
//     add: [{handler: OnDemandChange, event: OnChange, controls: [ComboBox105]}]
//   source_lists: reference       # reference | shifted (code to item without "OFF")
//   reset_constant_combos: reference   # reference | variant | absent
//   octal_editor: octal           # octal | decimal (the text read as decimal) | absent
//   lin_table_choice: processing_combos   # processing_combos | check_boxes: how the boxes of
//                                 # the Linearization page choose a table (the setpoint reset
//                                 # scheme follows the variant: A and base use the A scheme)
//   dispatcher_cases:             # cases of the reference dispatcher shown another way; each
//     seconds: base_model         # item names a group of cases (see DispatcherCaseForms)
//   numeric_editors:              # against the reference table of the numeric editor
//     remove: [150, 758-762]      # tags the editor no longer serves
//     set:                        # rules taking precedence over the reference ones
//       - {tags: [763, 764], limit: ConstrainWord, filter: ValidatePos, length: 5}
//       - {tags: [99, 100], limit: ConstrainLong, filter: ValidateFloat, length: digits+1,
//          trailing: ComboBox92}  # a source number, a combo (its item index is the source
//                                 # number), or a map tag -> either
//
// Index lists take numbers and ranges written "161-171"; the optional items default to the
// reference (CedarB) behaviour.
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

namespace plugin {

enum class CodeLineKind { CedarB, SeriesVariant, BaseModel };
enum class Variant { A, B, C, Base };
// Which reply dispatcher the window installs: the reference cases or the base-model ones.
enum class DispatcherKind { Reference, BaseModel };

// Which of a control's events a binding sets.
enum class EditEvent { OnClick, OnChange, OnExit };

// One run of the initial read: text registers (letters) or numeric registers, ascending.
struct ReadRange {
    bool letters = false;
    int from = 0;  // register number, or letter offset (A = 0)
    int to = 0;
    std::set<int> skip;
};

// A row of the edit-handler binding table: one handler on one event of several controls.
struct EditBinding {
    QString handler;
    EditEvent event = EditEvent::OnClick;
    QStringList controls;
};

// Removes the bindings of a handler: on every control, or on the listed ones only.
struct BindingRemoval {
    QString handler;
    QStringList controls;  // empty: all of the handler's controls
};

// Additions to and removals from a reference index set.
struct IndexSetChange {
    std::set<int> add;
    std::set<int> remove;
    // Whether an index of the reference set (or not) belongs to the deliverable's set.
    bool applies(int index, bool inReference) const {
        if (remove.count(index)) return false;
        return inReference || add.count(index);
    }
};

// How a source code maps to the items of the source lists: the reference lists count
// "OFF" as item 0; the shifted mapping counts from "Primary Display" (unknown codes: -1).
enum class SourceListMapping { Reference, Shifted };
// The "Reset Constant" combos of the Setpoints page: set by the reference routine, by the
// variant routine of the B and C variants of series H, L and M, or absent.
enum class ResetConstantCombos { Reference, Variant, Absent };
// How the octal editor reads its text: as octal digits, as a decimal number, or not at all
// (the deliverable has no octal registers).
enum class OctalEditor { Octal, Decimal, Absent };

// How the table boxes of the Linearization page choose the Result's and each channel's
// table: through the processing combos of the input pages, or by writing the table digit of
// the code register directly.
enum class LinTableChoice { ProcessingCombos, CheckBoxes };

// Where the trailing character of a value edited in place comes from: a fixed source
// number, or the item index of a source combo (0 and empty: no trailing character).
struct TrailingSource {
    int source = 0;
    QString combo;
    bool none() const { return source == 0 && combo.isEmpty(); }
};

// A row of the numeric editor's table: the limit handler (the editor's OnExit), key filter
// (OnKeyPress), maximum length and trailing character of the values with these tags.
struct NumericEditorRule {
    std::set<int> tags;
    QString limit;
    QString filter;
    int length = 0;
    bool lengthFromDigits = false;  // length is added to DisplayDigits
    TrailingSource trailing;        // for every tag without an entry below
    std::map<int, TrailingSource> trailingByTag;
    std::map<int, QString> captionByTag;  // a caption label moved beside the value
    int whilePid = 0;                     // applies only while setpoint n runs PID
};

struct NumericEditorChanges {
    std::set<int> remove;
    std::vector<NumericEditorRule> set;
};

// How groups of cases of the reference dispatcher show their registers in a deliverable of
// the CedarB or series-variant code line, by group: "reference" (the default) or the group's
// other forms:
//   reset_words       147-152, 807-812  base_model: the "Reset Value" combos carry the whole
//                                       source list and the reset constants set them
//   destinations      217-222           base_model: the reset value combo is not enabled here
//   seconds           245               base_model: no range repair of the clock cells; shown
//                                       once the hours are in ("--:--:--" for a time the
//                                       cells do not make)
//   log_memory        255               base_model: value x 4 and "K"; the tables 2-4
//                                       controls follow TablesTwoToFour
//   capture_band      766-770           base_model: no "Manual Capture" (series H: a format
//                                       item above 6 shows "OFF" with "Enabled" cleared, and
//                                       neither the box nor the band can be set there)
//   log_buffer        169               variant_c: the logged-register combos follow the
//                                       buffer item alone, one after the other, with no
//                                       memory test and no time-stamp rule
//   logged_registers  755-758           combos_only: the combo is set, nothing enabled;
//                                       enabling_only (755-757): the combos only enabled
//                                       (the intake set them)
//   memory            845               capacity_label: a memory in megabytes also retitles
//                                       the memory row (Label367) "Logging Capacity"
//   clock_timers      166, 167          timers: a "Real Time Clock" input shows buttons 1-4
//                                       "Hrs:Min:Sec", "Hrs:Min", "Up Timer (1 second)",
//                                       "Down Timer (1 second)", checked by digit "0"-"3"
//   sources           202-207           name_only: the case shows the source's name only (the
//                                       intake set the combo)
//   totaliser_sources 208, 209          enabling_only: the sample, cut-off, time base and
//                                       scale enabled by the source item, nothing else (the
//                                       intake set the combo); no_reformat: the combo, name
//                                       and enabling, the cut-off and sample kept as shown
//   buttons           183               function_three: in series L bit 7 enables
//                                       "Function 3" instead of checking "Disable meter
//                                       buttons"
struct DispatcherCaseForms {
    std::map<QString, QString> forms;
    // The form of a group ("reference" when the profile names none).
    QString of(const QString& group) const {
        const auto it = forms.find(group);
        return it != forms.end() ? it->second : QStringLiteral("reference");
    }
    bool is(const QString& group, const QString& form) const { return of(group) == form; }
};

struct OptionalPieces {
    bool bargraph = false;
    bool kFactorDialog = false;
    bool secondDisplaySource = false;
    bool thirdDisplaySource = false;
    bool macroPage = true;
    bool linFileRunsOn = false;
};

struct ModelProfile {
    QString deliverable;
    QChar series;
    Variant variant = Variant::B;
    CodeLineKind codeLine = CodeLineKind::CedarB;
    DispatcherKind dispatcher = DispatcherKind::Reference;
    QString formPath;  // resolved: resource or file path
    QString helpFile;
    int readCompleteIndex = 813;
    int highestIndex = 6176;
    int typedRegisterClamp = 255;
    int downloadBound = 806;
    QString brightnessCaption;
    int brightnessMax = 7;
    bool brightnessGuarded = true;
    int printStringEditorWidth = 250;
    int printStringEditorHeight = 160;
    bool pollIntervalReset = false;
    bool dataTableGrows = true;
    QString serialAddressLabel;
    // Controls a form names otherwise than the reference form: the reference name of the
    // window member (and of the built-in binding tables) to the name on this form.
    std::map<QString, QString> formNames;
    OptionalPieces pieces;
    std::vector<ReadRange> initialRead;
    IndexSetChange intakeIndexes;
    IndexSetChange dispatcherIndexes;
    QStringList handlersAdded;
    QStringList handlersLacking;
    std::vector<BindingRemoval> bindingRemovals;
    std::vector<EditBinding> bindingAdditions;
    SourceListMapping sourceLists = SourceListMapping::Reference;
    ResetConstantCombos resetConstantCombos = ResetConstantCombos::Reference;
    OctalEditor octalEditor = OctalEditor::Octal;
    LinTableChoice linTableChoice = LinTableChoice::ProcessingCombos;
    NumericEditorChanges numericEditors;
    DispatcherCaseForms dispatcherCases;

    // The name on this deliverable's form of a control the reference form names `name`.
    QString formName(const QString& name) const {
        const auto it = formNames.find(name);
        return it == formNames.end() ? name : it->second;
    }
    // The commands of the initial read, in order, without the final "*".
    QStringList initialReadCommands() const;
    // Whether the deliverable publishes a handler of the reference set (or one it adds).
    bool publishes(const QString& handler, bool inReference = true) const;
    // The "Reset Value" combos choose the reset type and the register source together (the
    // A variants and the base models).
    bool variantAResets() const { return variant == Variant::A || variant == Variant::Base; }
    // Channel 2 takes a "Smart Input Module" (variants B and C).
    bool channel2SmartModule() const { return variant == Variant::B || variant == Variant::C; }
    // Channels 1, 3 and 4 take a "Smart Input Module" (every deliverable but the base models).
    bool inputSmartModule() const { return variant != Variant::Base; }
    // Channels 3 and 4 (registers 134, 135): the input-type digit written for an item of the
    // type combo, and the item a digit read back selects (-1: none). The meter's code for a
    // Smart Input Module (item 5) is 7; the base models take no module, and their digit is the
    // item itself, a 7 selecting none. The write and the read-back agree on every item.
    int channel34TypeDigit(int item) const { return item == 5 && inputSmartModule() ? 7 : item; }
    int channel34TypeItem(int digit) const {
        if (digit == 7) return inputSmartModule() ? 5 : -1;
        return digit;
    }
};

// Reads a profile from a resource (":/...") or file path. The form path is resolved
// against the profile's folder. Throws platform::Error naming the file and the item at
// fault.
ModelProfile loadModelProfile(const QString& path);
ModelProfile parseModelProfile(const QString& yaml, const QString& sourcePath);

QString codeLineName(CodeLineKind kind);

}  // namespace plugin
