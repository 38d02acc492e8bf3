/*
 * Writes a finished model with its ligand atoms as one atom table, then puts the table back for
 * the next model.
 */
#include "modelling/models/model_end.h"

#include "nucleotide/pdb_write.h"

namespace modelling {

using nucleotide::ModellingState;

void end_model(ModellingState& s, rt::OutputFile& model_file) {
    auto& a = s.atoms;
    const auto& m = s.mol;
    if (s.pp.NLIG >= 1 || m.NLIGND >= 1) {
        for (int i = 1; i <= m.NLIGAT; ++i) {
            const int n = a.NATOM + i;
            for (int k = 1; k <= 3; ++k) a.STRXYZ(n, k) = m.MOLXYZ(i, k);
            a.STRNAM(n) = m.MOLNAM(i);
            a.STRRES(n) = m.MOLRES(i);
            a.ATMRES(n) = m.MOLRNO(i);
            a.ATMLIG(n) = m.MOLLIG(i);
        }
        a.NATOM += m.NLIGAT;
    }
    nucleotide::WRTPDB(s, model_file);
    // Undoes the append under the same condition, so the count cannot grow from model to model:
    // 400 atoms and 30 ligand atoms run 400, 430, 400.
    if (s.pp.NLIG >= 1 || m.NLIGND >= 1) a.NATOM -= m.NLIGAT;
    // Needs the kept copy filled before the model overwrote these rows.
    for (int i = 1; i <= a.NATOMSEQ; ++i) {
        for (int k = 1; k <= 3; ++k) a.STRXYZ(i, k) = s.kept.KPTXYZ(i, k);
        a.STRNAM(i) = s.kept.KPTNAM(i);
        a.STRRES(i) = s.kept.KPTRES(i);
        a.ATMRES(i) = s.kept.KPTRNO(i);
    }
}

}  // namespace modelling
