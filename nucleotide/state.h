// tembril's program-wide tables, held in one object that every routine takes by
// reference. Capacities are limits: storage comes as zero pages on first touch.
// Indices are 1-based and checked; a text field starts as four zero bytes.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/kernel.h"
#include "nucleotide/library_index.h"
#include "runtime/table.h"

namespace nucleotide {

using rt::Table;
using rt::Table2;
using rt::Table3;
using rt::Text4;
using Text1 = rt::Text<1>;
using Text3 = rt::Text<3>;
using Text35 = rt::Text<35>;

// Capacities (design constants).
inline constexpr int kMaxAtoms = 500000;
inline constexpr int kMaxResidues = 999;
inline constexpr int kMaxLetters = 10000;
inline constexpr int kMaxStrands = 100;
inline constexpr int kMaxStructures = 1000;
inline constexpr int kMaxPdbFiles = 1000;
inline constexpr int kMaxSeriesPairs = 99;
inline constexpr int kMaxRampSegments = 10;
inline constexpr int kParamsPerPair = 18;
inline constexpr int kMaxAxes = 10;
inline constexpr int kMaxPairingRows = 100;
inline constexpr int kMaxSolutions = 20000;
inline constexpr int kMaxCandidates = 505000;
inline constexpr int kMaxLibrary = 10000000;
inline constexpr int kMaxSugarList = 50000;
inline constexpr int kMaxLigands = 100;
inline constexpr int kMaxLigandNames = 100000;
inline constexpr int kMaxConformerVariables = 10;
inline constexpr int kMaxDependentTorsions = 500;
inline constexpr int kMaxPdbResidues = 5000;
inline constexpr int kMaxPdbBackboneAtoms = 10000;
inline constexpr int kMaxKeptChains = 2000;
inline constexpr int kMaxTracts = 305;

// Channels (fixed numbers).
inline constexpr int LUDATA = 1;  // "data.in"
inline constexpr int LUSTR = 2;   // structure and model files
inline constexpr int LUSOL = 3;   // solution, sugar solution, connection and library files
inline constexpr int LURPDB = 3;  // PDB input files
inline constexpr int LULST = 4;   // "data.add"
inline constexpr int LUMOL = 7;   // ligand files and "mol.in"

// -- Run-wide tables: set by the driver, the builders and the contact routines; read by all stages.

// Run and driver state.
struct RunState {
    int IPDB = 0, NPDB = 0;
    Text35 PDBNAM{};
    Table<Text35> PDBLST{kMaxPdbFiles};
    int ISTRUC = 0, ICHAIN = 0, NMODEL = 0;
    int FIRST = 0, LAST = 0;
    int NSOLS = 0, NBBSOL = 0;
    int FLPDB = 0, FLAXIS = 0, FLBB = 0, FLPAIR = 0, FLPREC = 0, FLWIN = 0;
    // The strand count of the control line: every PDB pass starts from it, since
    // a file may replace NSTRND by its own chain count.
    int CTLSTR = 0;
};

// Saved builder state.
struct BuilderState {
    Table2<float> REFFRM{3, 3};  // (point, coordinate)
    Table2<float> SAV7XY{7, 3};  // (atom, coordinate)
    Table2<float> SAVXYZ{6, 3};  // frame copy buffer
    Table<float> GLYVEC{3};
    // Save area of HLDBAZ: bond length, bond angle and the three references of
    // frame rows 7..12 (row 1..6 of the area).
    Table<float> HLDBL{6};
    Table<float> HLDBA{6};
    Table2<int> HLDREF{6, 3};
    // Anchor torsion last stored in the purine and pyrimidine core templates by a
    // base built in row 1 or 2 (9999.99 until then).
    float PURTOR = 9999.99f;
    float PYRTOR = 9999.99f;
};

// What the contact routines last gave each argument position: an element letter
// they do not know takes the radius or atom type of the previous call again.
struct ContactTyping {
    float RADEL1 = 0.0f;  // radius of the first element argument
    float RADEL2 = 0.0f;  // radius of the second element argument
    int TYPLIG = 0;       // atom type of the ligand atom (0 = none yet)
    int TYPSTR = 0;       // atom type of the structure atom (0 = none yet)
};

// -- Input tables: filled by the input stage (or from a PDB file); read by every later stage.

// The model written as a PDB file.
struct StructureAtoms {
    Table2<float> STRXYZ{kMaxAtoms, 3};  // (atom, coordinate)
    Table<Text4> STRNAM{kMaxAtoms};
    Table<Text4> STRRES{kMaxAtoms};
    Table<int> ATMRES{kMaxAtoms};
    Table<int> ATMLIG{kMaxAtoms};
    int NATOM = 0;
    int NATOMSEQ = 0;
    Table<int> RESFST{kMaxResidues};
    Table<int> RESLST{kMaxResidues};
    int NRES = 0;
    Table<int> STRLEN{kMaxStrands};
    int NSTRND = 0;
    // The chains of the PDB file of the pass, as its sequence pass found them.
    int PDBCHN = 0;
};

struct Sequence {
    Table<Text1> SEQLET{kMaxLetters};
    Table<int> NSBATM{kMaxLetters};
    Table<Text1> SAVSEQ{kMaxLetters};
    Table<Text1> BBCHEM{kMaxResidues};
    Table<int> BASKND{kMaxResidues};
    Table<int> STDBB{kMaxResidues};
};

// The six values of one parameter role per pair (P1..P6 of a group) as six tables.
struct SixTables {
    Table2<float> v{kMaxResidues, 6};  // (pair, value 1..6)
    float& operator()(int j, int k) { return v(j, k); }
    float operator()(int j, int k) const { return v(j, k); }
};

// One parameter's ramps: a set of four (pair, segment) tables.
struct Ramp {
    Table2<float> RMPSTA{kMaxResidues, kMaxSeriesPairs};
    Table2<float> RMPNXT{kMaxResidues, kMaxSeriesPairs};
    Table2<int> RMPEND{kMaxResidues, kMaxSeriesPairs};
    Table2<float> RMPSTP{kMaxResidues, kMaxSeriesPairs};
};

// Base-pair parameters, pairing table, axis tables and ramps.
struct PairParameters {
    SixTables PRMSTP;  // P1..P6 step values
    SixTables PRMBS1;  // P7..P12 first base
    SixTables PRMBS2;  // P13..P18 second base
    Table2<int> PAIRTB{kMaxResidues, kMaxPairingRows};
    Table2<int> TRPINT{kMaxResidues, 3};    // third-base integer values (TRPPAR)
    Table2<float> TRPREA{kMaxResidues, 3};  // third-base real values (TRPPAR)
    Table<int> PAXMOD{kMaxResidues};
    Table<int> PAXCHG{kMaxResidues};
    SixTables PAXVEC;
    Table<int> PAXUNI{kMaxResidues};
    Table2<float> PARSAV{kMaxResidues, 6};
    Table2<int> PRMVAR{kMaxResidues, kParamsPerPair};
    Ramp ramps[kParamsPerPair];  // one set per parameter, index 0..17 for P1..P18
    Table2<int> RMPIDX{kMaxSeriesPairs, 20};
    Table2<int> AXMODE{kMaxResidues, kMaxStructures};
    Table2<int> AXNO{kMaxResidues, kMaxStructures};
    Table2<float> AXV1{kMaxResidues, kMaxAxes};
    Table2<float> AXV2{kMaxResidues, kMaxAxes};
    Table2<float> AXV3{kMaxResidues, kMaxAxes};
    Table2<float> AXV4{kMaxResidues, kMaxAxes};
    int NBP = 0, NSTRUC = 0, NLIG = 0;
    float TWACC = 0.0f, RISACC = 0.0f;

    // Ramp set of parameter k (1..18).
    Ramp& ramp(int k) {
        if (k < 1 || k > kParamsPerPair) rt::bounds_error();
        return ramps[k - 1];
    }
};

// Pair assembly and molecule placement of a structure built from the description:
// the working values of the pair builder, its step frames, and the ligand file
// read by the placement.
struct PairAssembly {
    int ROWS = 2;                              // pairing-table rows read per group (2 or 4)
    int NGRP = 0;                              // groups of 25 pairs in the pairing table
    Table<float> STPVAL{6};                    // step values of the current pair
    Table2<float> STPFRM{3, 3};                // (point, coordinate): step frame of the last pair
    Table2<float> AXFRM{3, 3};                 // (point, coordinate): current helix-axis frame
    Table3<float> PAIRFR{kMaxResidues, 3, 3};  // (pair, point, coordinate): frame of each pair
    float BASTRN = 0.0f;     // in-plane turn of the last base or molecule, radians
    int AXMODE_LETTER = 0;   // axis mode last set by an axis-change letter
    Table<float> PLCVAL{6};  // placement values of a molecule entry
    // The ligand file of the current molecule entry.
    int NAT = 0;
    Text4 MNAME{};
    Text4 HDRNAM[3]{};
    Table<Text4> LIGRNM{kMaxLigandNames};
    Table<int> LIGRNO{kMaxLigandNames};
    Table<int> LIGSLT{kMaxLigandNames};
};

// Ligand atoms and the atoms of "mol.in".
struct AddedMolecules {
    Table2<float> MOLXYZ{kMaxAtoms, 3};
    Table<Text4> MOLNAM{kMaxAtoms};
    Table<Text4> MOLRES{kMaxAtoms};
    Table<int> MOLRNO{kMaxAtoms};
    Table<int> MOLLIG{kMaxAtoms};
    int NMOL = 0;
    int NLIGAT = 0;
    Table<Text4> LIGNAM{kMaxLigandNames};
    Table<int> LIGSIZ{kMaxLigands};
    int NLIGND = 0;
};

// Sugar and backbone atoms of a PDB input file.
struct InputBackbone {
    Table<float> INPX{kMaxPdbBackboneAtoms};
    Table<float> INPY{kMaxPdbBackboneAtoms};
    Table<float> INPZ{kMaxPdbBackboneAtoms};
    Table<Text4> INPNAM{kMaxPdbBackboneAtoms};
    Table<Text4> INPRES{kMaxPdbBackboneAtoms};
    Table<int> INPRNO{kMaxPdbBackboneAtoms};
    int NINP = 0;
    Table<int> RESRNA{kMaxPdbResidues};
};

// -- Backbone set-up tables: filled from the backbone input and the library; read by later stages.

// Settings of the backbone stage.
struct BackboneSettings {
    Table<int> GRDSTP{8};
    Table<int> GRDOFF{5};
    int N5 = 0, N6 = 0, N56 = 0, N7 = 0, NBLK = 0, NPER = 0;
    Table<float> TOLSUG{6};
    Table<float> TOLBB{6};
    float CLD = 0.0f;
    Text3 BBLIB{};
    int NOUT = 0, MINSG = 0, MINBB = 0, NKEEP = 0, MINTRL = 0;
    int FLADJ = 0, FLKIND = 0, FLMOL = 0, FLCLSH = 0, FLGIVN = 0, FLCHEM = 0;
    // FLMOL as the backbone input gave it; molecule entries of "data.in" raise
    // FLMOL to 1 without asking for a molecule file.
    int FLMOLI = 0;
};

// The entries hold tenths of an angstrom and of a degree (the file's I2 and I4
// fields), kept in 16 bits.
struct BackboneLibrary {
    Table<std::int16_t> LIBBL7{kMaxLibrary};
    Table<std::int16_t> LIBBA7{kMaxLibrary};
    Table<std::int16_t> LIBTO7{kMaxLibrary};
    int NLIBT = 0;
    // Counts the readings of a library file. The point index of the entries is
    // rebuilt when it was built for another reading or count: code that changes
    // entries of a library that a search has already used bumps it too.
    int loads = 0;
    LibraryIndex index;
};

// -- Search tables: filled by the sugar and backbone searches; read by the tracts, ranking, models.

// Backbone solutions of every residue and the candidates of the current one.
struct Solutions {
    Table2<int, rt::Order::SecondFastest> SOLSUG{kMaxResidues, kMaxSolutions};
    Table2<int, rt::Order::SecondFastest> SOLV2{kMaxResidues, kMaxSolutions};
    Table2<int, rt::Order::SecondFastest> SOLLIB{kMaxResidues, kMaxSolutions};
    Table2<int, rt::Order::SecondFastest> SOLLNK{kMaxResidues, kMaxSolutions};
    Table2<float, rt::Order::SecondFastest> SOLSCR{kMaxResidues, kMaxSolutions};
    Table<int> SOLCNT{kMaxResidues};
    Table<int> CURSUG{kMaxCandidates};
    Table<int> CURV2{kMaxCandidates};
    Table<int> CURBB{kMaxCandidates};
    Table<int> ALTV2{kMaxCandidates};
    Table<int> ALTBB{kMaxCandidates};
    Table<int> CNDLNK{kMaxCandidates};
    Table<int> CNDAUX{kMaxCandidates};
    Table<int> CNDUSE{kMaxCandidates};
    Table<float> CNDSCR{kMaxCandidates};
    Table<float> CNDSC2{kMaxCandidates};
    // The previous-base set of the repeat-tract walk (ALTV2 and ALTBB above hold
    // its angle steps and backbone codes): torsion-pair index, link and score.
    Table<int> ALTSUG{kMaxCandidates};
    Table<int> ALTLNK{kMaxCandidates};
    Table<float> ALTSCR{kMaxCandidates};
    Table2<int> SGMAP1{1296, 36};
    Table2<int> SGMAP2{1296, 36};
};

// The residue loop of the backbone stage: per-residue control values, the
// sugar list of the residue being modelled, the step pair lists, the repeat
// tracts of the structure and the bookkeeping of given solution files.
struct ResidueLoop {
    int P = 0;                        // residue loop index: step P models residue P - 1
    int STRAND = 0;                   // current strand s
    Table<int> GIVSOL{kMaxResidues};  // 1 = solutions of the residue read from a file
    int RLXSG = 0;                    // 1 = the sugar search of this step may relax its tolerances
    int SGSTEP = 1;                   // step counter of the sugar relaxation
    int BBSTEP = 1;                   // step counter of the backbone relaxation
    int CHIMUL = 1;                   // chirality window multiplier
    int CNDSRC = 0;                   // candidate source passed to GT56TA and GT712T
    // Sugar list.
    Table<float> SGSCR{kMaxSugarList};
    Table<int> SGLNK{kMaxSugarList};
    Table<int> SGFLAG{kMaxSugarList};
    // Step pair lists: per angle step the torsion-pair indices that carry sugars.
    Table<int> STPCNT{36};
    Table2<int> SGPAIR{1296, 36};  // (j, angle step)
    // Repeat tracts (tract numbers run on over the strands of a structure).
    int NTRACT = 0;
    Table2<int> TRKSOL{kMaxResidues, kMaxTracts};  // (residue, tract)
    Table<int> TRKOPN{kMaxResidues};
    int NREP = 0;
    Table<int> REPLST{kMaxResidues};
    // Given solution files.
    int NRPGIV = 0;
    Table<int> RCNCNT{kMaxResidues};
    Table2<int> RCNSOL{kMaxResidues, 100};  // (residue after the given one, c)
    Table2<int> RCNREP{kMaxResidues, 100};
    Table<int> TOTSOL{2000};
    // Repeat entries of the step already taken by an open tract (1 = used).
    Table<int> REPUSD{kMaxResidues};
    // Joins into each tract, and the listed tract of a strand with the least
    // first base (0 = none listed).
    Table<int> TRKNCN{kMaxResidues};
    int TRKMIN = 0;
    // Last-base reduction, per solution of base LAST - 1: the slot given to the
    // last-base solutions linked to it (0 = none yet), its state (-1 = locked by
    // a tract repeat) and the score of the solution in the slot.
    Table<int> LNKNEW{10000};
    Table<int> LNKCNT{10000};
    Table<float> LNKBST{10000};
    // New number of each candidate when candidates become solutions (0 = dropped).
    Table<int> CNDNEW{kMaxCandidates};
};

// -- Tract tables: filled by the repeat detection, the tract joins and the ranking; read by models.

// Repeat tracts and kept chains.
struct TractsAndChains {
    Table<int> TRKFST{kMaxResidues};
    Table<int> TRKLST{kMaxResidues};
    Table<int> TRKLEN{kMaxResidues};
    Table<int> STRTRK{kMaxStrands};
    Table2<int> TRKCON{kMaxTracts, kMaxTracts};
    Table2<float> CHNSCR{kMaxStrands, kMaxKeptChains};
    Table<int> NSAVED{kMaxStrands};
    Table3<int> CHNSOL{kMaxStrands, kMaxResidues, kMaxKeptChains};
    Table2<float> TORTAB{kMaxResidues, 8};  // T(5)..T(12) of each base
    Table<int> TORSOL{kMaxResidues};
    Table<float> TORSCR{kMaxResidues};  // score of each base's solution in the listed chain
    // Per strand the models that took a chain of it (the kept-list position of the
    // next model less one); set to 0 by the ranking of every structure.
    Table<int> MODCNT{kMaxStrands};
};

// Working tables of the repeat-tract walk and of the chain ranking.
struct TractWalk {
    Table<int> KNWCUR{kMaxSolutions};  // known solutions of the base being walked
    Table<int> KNWPRV{kMaxSolutions};  // known solutions of the base before
    int NKNCUR = 0, NKNPRV = 0;
    Table<int> TRKBST{kMaxTracts};      // kept join of each tract: solution of its first base - 1
    Table<float> TRKBSC{kMaxTracts};    // score of the tract's first solution at its kept join
    Table<int> ANCNEW{kMaxCandidates};  // new solution number of each used previous-base entry
    Table<int> CHNCUR{kMaxResidues};    // ranking: solution tried at each base
    Table<int> CHNWRK{kMaxResidues};    // ranking: the chain under construction
};

// -- Model tables: filled by the model stage; read by the model end and the PDB writer.

// Model assembly buffer.
struct AssemblyBuffer {
    Table<float> ASMX{kMaxAtoms};
    Table<float> ASMY{kMaxAtoms};
    Table<float> ASMZ{kMaxAtoms};
    Table<Text4> ASMNAM{kMaxAtoms};
    Table<Text4> ASMRES{kMaxAtoms};
};

// The copy of the structure's own atoms 1..NATOMSEQ that stands apart from the
// models of the model stage (coordinates, atom names, residue names).
struct KeptStructure {
    Table2<float> KPTXYZ{kMaxAtoms, 3};  // (atom, coordinate)
    Table<Text4> KPTNAM{kMaxAtoms};
    Table<Text4> KPTRES{kMaxAtoms};
    Table<int> KPTRNO{kMaxAtoms};  // residue numbers, which the model writes over
};

// -- Ligand tables: filled by the ligand stage of each model; read by it and the label statistics.

// Ligand conformer variables.
struct ConformerVariables {
    Table<int> CNFATM{kMaxConformerVariables};
    Table<int> CNFTYP{kMaxConformerVariables};
    Table<int> CNFNDP{kMaxConformerVariables};
    Table2<int> CNFDEP{kMaxConformerVariables, kMaxDependentTorsions};
    Table2<int> CNFOFF{kMaxConformerVariables, kMaxDependentTorsions};
    // Scan range of each variable (integer values, begin to end by step).
    Table<int> CNFBEG{kMaxConformerVariables};
    Table<int> CNFEND{kMaxConformerVariables};
    Table<int> CNFSTP{kMaxConformerVariables};
};

// The ligand and spin-label stage of a model: the ligand lines kept from the
// first pass, the replaced atoms, the copy of the added molecules, the
// conformer-search block, the kept positions, the label positions of the fit and
// the label distance statistics.
inline constexpr int kMaxLigandLines = 10;
inline constexpr int kMaxReplaced = 600;
inline constexpr int kMaxKeptPositions = 10000;
inline constexpr int kMaxLabels = 200;
inline constexpr int kMaxOrientations = 50000;
inline constexpr int kMaxLabelResidues = 300;
inline constexpr int kMaxResiduePairs = 10000;
inline constexpr int kMaxSummaryFiles = 100;
struct LigandStage {
    // Ligand lines, one per line number l (the copy that later passes reuse).
    Table<rt::Text<20>> MOLFIL{kMaxLigandLines};
    Table<int> LTRES{kMaxLigandLines};
    Table<int> LMODE{kMaxLigandLines};
    Table<float> LSCALE{kMaxLigandLines};
    Table2<int> LSTEP{kMaxLigandLines, 3};
    Table2<float> LANG{kMaxLigandLines, 3};
    Table<int> LPRINT{kMaxLigandLines};
    Table<int> LTABLE{kMaxLigandLines};
    // Replaced atoms of the current model.
    Table<int> RPLIDX{kMaxReplaced};
    Table2<float> RPLXYZ{kMaxReplaced, 3};
    Table<Text4> RPLNAM{kMaxReplaced};
    int NRPLC = 0;
    // Copy of the added molecule table taken after "mol.in" is read.
    Table2<float> MCPXYZ{kMaxAtoms, 3};
    Table<Text4> MCPNAM{kMaxAtoms};
    int NMCP = 0;
    int ILIG = 0;    // running ligand entry number
    int NATM0 = 0;   // atoms placed by single builds in this model
    int LIGBND = 0;  // structure atom bonded to the first ligand atom
    int NLIGBS = 0;  // added molecule entries of the structure before its first model's ligands
    // Conformer-search block of the current line.
    Table<int> TGTATM{10};
    Table<float> TGTDST{10};
    Table<int> KEEPAT{10};
    Table<Text4> CTNAM{10};
    Table2<int> CTRES{10, 10};
    // Kept positions per ligand line.
    Table<int> NKPOS{kMaxLigandLines};
    Table3<float> KEPXYZ{kMaxLigandLines, kMaxKeptPositions, 3};  // (line, position, coordinate)
    // Labels of the current model (fitted lines) and their orientations.
    int NLABEL = 0;
    Table<int> LABRES{kMaxLabels};
    Table<int> LABNOR{kMaxLabels};                         // orientations of the label's own line
    Table2<int> LABFLG{kMaxLabels, kMaxOrientations};      // 0 rejected, 1 accepted, -m refined
    Table3<float> LABN1{kMaxLabels, kMaxOrientations, 3};  // (label, orientation, coordinate)
    Table3<float> LABO1{kMaxLabels, kMaxOrientations, 3};
    Table3<float> LABMID{kMaxLabels, kMaxOrientations, 3};
    Table2<float> FITSUM{kMaxLigandNames, 3};  // coordinate sums of the refined variants
    // Label distance statistics: residue pairs of the model and their sums.
    Table<int> PAIRR1{kMaxResiduePairs};
    Table<int> PAIRR2{kMaxResiduePairs};
    int NPAIRS = 0;
    // The sums are kept in double precision: hundreds of thousands of distances
    // of nearly one length would otherwise lose their spread to rounding.
    Table2<int> STATN{kMaxLabelResidues, kMaxLabelResidues};
    Table3<double> STATS{kMaxLabelResidues, kMaxLabelResidues, 3};  // sums N-N, O-O, midpoint
    Table3<double> STATQ{kMaxLabelResidues, kMaxLabelResidues, 3};  // sums of squares
    // Per input file summary and the overall sums over the run.
    Table2<double> FILAVG{kMaxSummaryFiles, 3};
    Table2<double> FILDEV{kMaxSummaryFiles, 3};
    Table<int> FILCNT{kMaxSummaryFiles};
    Table<double> OVRSUM{3};
    Table<double> OVRSQ{3};
    Table<double> OVRAVG{3};
    Table<double> OVRDEV{3};
    int OVRCNT = 0;
};

// All of tembril's tables.
struct ModellingState {
    // run-wide
    geometry::Frame frame{geometry::kModellingSettings};
    RunState run;
    BuilderState builder;
    ContactTyping cvdw;
    // input
    StructureAtoms atoms;
    Sequence seq;
    PairParameters pp;
    PairAssembly bld;
    AddedMolecules mol;
    InputBackbone inp;
    // backbone set-up
    BackboneSettings bb;
    BackboneLibrary lib;
    // sugar and backbone search
    Solutions sol;
    ResidueLoop rl;
    // tracts
    TractsAndChains trk;
    TractWalk trw;
    // models
    AssemblyBuffer asmb;
    KeptStructure kept;
    // ligands
    ConformerVariables cnf;
    LigandStage lig;
};

// The 26 chain letters.
inline constexpr const char* CHNLET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace nucleotide
