// The end of a model: ligand atoms appended for the model file only, and the
// structure's own atoms restored from the kept copy afterwards.
#include "modelling/models/model_end.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/files.h"
#include "support/test_support.h"

namespace {

// Gives end_model working atoms, a kept copy with other names and coordinates, and one molecule
// atom, then checks both the written file and the state left behind.
TEST(ModelEnd, LigandAtomsWrittenThenStructureRestored) {
    auto st = std::make_unique<nucleotide::ModellingState>();
    auto& s = *st;
    testsupport::ScratchDir dir;
    s.atoms.NSTRND = 1;
    s.atoms.STRLEN(1) = 1;
    s.atoms.NATOMSEQ = 2;
    s.atoms.NATOM = 2;
    // Working and kept atoms differ in name, residue and coordinate, so a missed restore shows:
    // atom 2 must go from x 9 back to x 2.
    for (int i = 1; i <= 2; ++i) {
        s.atoms.STRNAM(i) = " MD ";  // the model's atoms
        s.atoms.STRRES(i) = "DG5 ";
        s.atoms.ATMRES(i) = 1;
        s.atoms.STRXYZ(i, 1) = 9.0f;
        s.kept.KPTNAM(i) = i == 1 ? " N1 " : " C2 ";
        s.kept.KPTRES(i) = "GUA ";
        s.kept.KPTXYZ(i, 1) = static_cast<float>(i);
    }
    s.pp.NLIG = 1;
    s.mol.NLIGAT = 1;
    s.mol.MOLNAM(1) = " MG ";
    s.mol.MOLRES(1) = "ION ";
    s.mol.MOLRNO(1) = 1;
    s.mol.MOLLIG(1) = 1;
    s.mol.MOLXYZ(1, 3) = 5.0f;
    {
        // The inner scope ends the output file's life before the file is read back.
        rt::OutputFile out(2, dir.file("model.pdb"));
        modelling::end_model(s, out);
    }
    std::vector<std::string> l = testsupport::lines_of(dir.read("model.pdb"));
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0].substr(12, 4), " MD ");
    // Name in columns 12-15, a blank in 16, residue from 17.
    EXPECT_EQ(l[2].substr(12, 9), " MG  ION ");
    EXPECT_EQ(l[2].substr(46, 8), "   5.000");
    EXPECT_EQ(s.atoms.NATOM, 2);
    EXPECT_TRUE(s.atoms.STRNAM(1) == " N1 ");
    EXPECT_TRUE(s.atoms.STRRES(2) == "GUA ");
    EXPECT_FLOAT_EQ(s.atoms.STRXYZ(2, 1), 2.0f);
}

}  // namespace
